// SPDX-License-Identifier: Zlib
// frame_timing.h - what the draw benchmarks share: timing one frame on the kit's renderer, and
// the median of the times.
#pragma once
#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include "platform/internal.h"
#include "platform/platform.h"

// Milliseconds for one frame: clear, draw, and wait for the renderer by reading a pixel back.
template <class Draw>
double TimeFrame(Draw draw) {
    Uint64 start = SDL_GetPerformanceCounter();
    PlatformClear();
    draw();
    Uint32 pixel = 0;
    SDL_Rect one = {960, 540, 1, 1};
    SDL_RenderReadPixels(platformRenderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return (SDL_GetPerformanceCounter() - start) * 1000.0 / SDL_GetPerformanceFrequency();
}

// The software renderer, headless unless a display is there, and no sound device: where the CPU
// drawing benchmarks measure.
inline void UseSoftwareRendererHere() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
