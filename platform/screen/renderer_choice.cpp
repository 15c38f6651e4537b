// SPDX-License-Identifier: Zlib
// platform/screen/renderer_choice.cpp - which of SDL's renderers to make, and in what order, decided before the
// window exists, so the window is made once, with the flags its first renderer needs.
//
// SDL_RENDER_DRIVER (or the same SDL hint) names the one renderer to make. Otherwise the
// accelerated renderers come first, in SDL's order, and software last; except where OpenGL
// would only run on the CPU: there SDL's software renderer goes first. On X11 it draws straight
// into the window's shared-memory image, several times faster than GL on llvmpipe; on Wayland,
// where the window has no image of its own, SDL shows its picture through one GL texture per
// frame, which still beats drawing every sprite through llvmpipe.
//
// Whether GL would run on the CPU is asked of the GL stack without starting it: EGL lists the
// devices it can render on (a client extension, answered without loading any driver, ~15 ms),
// and when every one of them is Mesa's software device, GL is llvmpipe or softpipe.
#include <dlfcn.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "platform/internal.h"

// True when Mesa is told to rasterise on the CPU whatever the hardware (its own yes/no words).
static bool MesaForcedToSoftware() {
    const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (value == nullptr) return false;
    for (const char* yes : {"1", "true", "yes", "y"})
        if (SDL_strcasecmp(value, yes) == 0) return true;
    return false;
}

// True when EGL can enumerate its devices and all of them are Mesa's software device: no GPU
// that GL could use. False when there is one, or when EGL cannot tell (then nothing is assumed).
static bool OnlySoftwareGlDevices() {
    constexpr int deviceExtensions = 0x3055;    // EGL_EXTENSIONS, asked of a device
    constexpr int deviceLimit = 16;
    // Stays loaded: SDL may load it again for GL, and unloading it buys nothing.
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (egl == nullptr) return false;
    using GetProcAddress = void* (*)(const char*);
    using QueryDevices = unsigned (*)(int, void**, int*);
    using QueryDeviceString = const char* (*)(void*, int);
    auto getProcAddress = reinterpret_cast<GetProcAddress>(dlsym(egl, "eglGetProcAddress"));
    if (getProcAddress == nullptr) return false;
    auto queryDevices = reinterpret_cast<QueryDevices>(getProcAddress("eglQueryDevicesEXT"));
    auto queryDeviceString = reinterpret_cast<QueryDeviceString>(getProcAddress("eglQueryDeviceStringEXT"));
    if (queryDevices == nullptr || queryDeviceString == nullptr) return false;
    void* devices[deviceLimit];
    int count = 0;
    if (queryDevices(deviceLimit, devices, &count) == 0 || count <= 0) return false;
    for (int k = 0; k < count; ++k) {
        const char* extensions = queryDeviceString(devices[k], deviceExtensions);
        if (extensions == nullptr || std::strstr(extensions, "EGL_MESA_device_software") == nullptr) return false;
    }
    return true;
}

// Video drivers whose windows hold a software image of their own (no GL texture behind it).
bool VideoDriverShowsSoftwareImage() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    for (const char* own : {"x11", "offscreen", "dummy"})
        if (std::strcmp(driver, own) == 0) return true;
    return false;
}

std::string RendererName(int index) {
    SDL_RendererInfo info;
    return SDL_GetRenderDriverInfo(index, &info) == 0 ? info.name : "renderer " + std::to_string(index);
}

static bool GlRunsOnCpu() { return MesaForcedToSoftware() || OnlySoftwareGlDevices(); }

std::vector<int> RendererOrder(std::string* error) {
    const int count = SDL_GetNumRenderDrivers();
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (forced != nullptr && forced[0] != '\0') {
        std::string offered;
        for (int index = 0; index < count; ++index) {
            if (SDL_strcasecmp(RendererName(index).c_str(), forced) == 0) return {index};
            offered += (offered.empty() ? "" : ", ") + RendererName(index);
        }
        *error = std::string("SDL_RENDER_DRIVER=") + forced + " names no renderer (offered: " + offered + ")";
        return {};
    }
    bool softwareFirst = GlRunsOnCpu();
    std::vector<int> order;
    for (int index = 0; index < count; ++index)
        if ((RendererName(index) == "software") == softwareFirst) order.push_back(index);
    for (int index = 0; index < count; ++index)
        if ((RendererName(index) == "software") != softwareFirst) order.push_back(index);
    return order;
}

// GL renderers need a GL window of their context version, and SDL remakes any other window as
// one (a second window, a flicker); so the attributes are set before the window is made. Where
// the window has no software image of its own, the software renderer's picture is shown through
// a GL renderer too, so its window is a GL window as well.
Uint32 PrepareWindowFor(int index) {
    std::string name = RendererName(index);
    bool gl = name.rfind("opengl", 0) == 0;
    if (!gl) return name == "software" && !VideoDriverShowsSoftwareImage() ? SDL_WINDOW_OPENGL : 0;
    SDL_GL_ResetAttributes();
    if (name == "opengles2") {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
    return SDL_WINDOW_OPENGL;
}
