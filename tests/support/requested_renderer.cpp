// SPDX-License-Identifier: Zlib
// requested_renderer.cpp - linked into every test program that reads pixels back. CTest runs each
// of them once per renderer, naming it in SDL_RENDER_DRIVER. Before the first test this makes sure
// the platform really starts on that renderer and prints which one it is; when the renderer cannot
// be made on this machine, every test of the run is skipped with the reason instead of quietly
// running on another renderer.
#include <gtest/gtest.h>
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include "platform/platform.h"
#include "platform/internal.h"

namespace {

// The GL driver's own name (llvmpipe, a GPU), empty for the software renderer.
std::string GlDriverName() {
    constexpr unsigned int glRendererName = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(glRendererName) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// Why SDL cannot make the renderer on a window of the current video driver.
std::string WhyNotMade(const char* renderer) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("no video: ") + SDL_GetError();
    std::string reason = "SDL made another renderer in its place";
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    for (int index = 0; window != nullptr && index < SDL_GetNumRenderDrivers(); ++index) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(index, &info) != 0 || std::strcmp(info.name, renderer) != 0) continue;
        SDL_Renderer* made = SDL_CreateRenderer(window, index, 0);
        reason = made == nullptr ? SDL_GetError() : "it can be made alone, but not by the platform's start";
        if (made != nullptr) SDL_DestroyRenderer(made);
        break;
    }
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    return reason;
}

class RequestedRenderer : public testing::Environment {
public:
    void SetUp() override {
        const char* wanted = std::getenv("SDL_RENDER_DRIVER");
        if (wanted == nullptr || wanted[0] == '\0') return;
        PlatformSetWindowed(true);
        if (PlatformStart() != 0) GTEST_SKIP() << "renderer " << wanted << ": the platform does not start: " << PlatformStartError();
        SDL_RendererInfo info = {};
        SDL_GetRendererInfo(platformRenderer, &info);
        std::string made = info.name != nullptr ? info.name : "";
        std::string driver = GlDriverName();
        PlatformEnd();
        PlatformSetWindowed(false);                 // the start value the tests expect
        if (made != wanted)
            GTEST_SKIP() << "renderer " << wanted << " cannot be made on this machine (" << WhyNotMade(wanted)
                         << "); the platform started " << made << " instead";
        std::cout << "[ renderer ] " << made << (driver.empty() ? "" : " on " + driver) << std::endl;
    }
};

const testing::Environment* const requestedRenderer = testing::AddGlobalTestEnvironment(new RequestedRenderer);

}  // namespace
