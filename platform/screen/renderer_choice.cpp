// SPDX-License-Identifier: Zlib
// platform/screen/renderer_choice.cpp - which of SDL's renderers to make, and in what order, decided before the
// window exists, so the window is made once, with the flags its first renderer needs.
//
// SDL_RENDER_DRIVER (or the same SDL hint) names the one renderer to make. Otherwise the
// accelerated renderers come first, in SDL's order (the system's preferred one before them), and
// software last; except where OpenGL or Direct3D would only run on the CPU: there SDL's software renderer goes first. On X11 it draws straight
// into the window's shared-memory image, several times faster than GL on llvmpipe; on Wayland,
// where the window has no image of its own, SDL shows its picture through one GL texture per
// frame, which still beats drawing every sprite through llvmpipe.
//
// Whether the accelerated renderers would run on the CPU is the system's to tell
// (screen_linux.cpp, screen_windows.cpp); the system may also name the renderer it does best.
#include <cstring>
#include <string>
#include <vector>
#include "platform/internal.h"
#include "platform/system.h"

// Video drivers whose windows hold a software image of their own (no GL texture behind it):
// on Windows a GDI bitmap of the window's size.
bool VideoDriverShowsSoftwareImage() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    for (const char* own : {"x11", "windows", "offscreen", "dummy"})
        if (std::strcmp(driver, own) == 0) return true;
    return false;
}

std::string RendererName(int index) {
    SDL_RendererInfo info;
    return SDL_GetRenderDriverInfo(index, &info) == 0 ? info.name : "renderer " + std::to_string(index);
}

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
    bool softwareFirst = SystemGpuDrawsOnCpu();
    std::string preferred = softwareFirst ? "" : SystemPreferredRenderer();
    // 0: the system's preferred renderer, 1: the others of the first kind, 2: the rest.
    auto rank = [&](const std::string& name) { return name == preferred ? 0 : (name == "software") == softwareFirst ? 1 : 2; };
    std::vector<int> order;
    for (int turn = 0; turn < 3; ++turn)
        for (int index = 0; index < count; ++index)
            if (rank(RendererName(index)) == turn) order.push_back(index);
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
