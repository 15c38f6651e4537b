// SPDX-License-Identifier: Zlib
// scale_bench.cpp - what it costs to put the 1920x1080 picture into a window's image of another
// size on the CPU: pixel blocks at whole multiples, linear against nearest stretching elsewhere,
// and SDL's software renderer stretching a target texture linearly (the way a picture reached a
// 4K window before). Surfaces only, no display: the X server's share is not in these figures.
#include <SDL.h>
#include <cstdio>
#include <vector>
#include "bench/frame_timing.h"
#include "platform/internal.h"

static constexpr int rounds = 40;

// Median ms of one call of put(), over the rounds.
template <class Put>
static double MedianOf(Put put) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        Uint64 start = SDL_GetPerformanceCounter();
        put();
        times.push_back((SDL_GetPerformanceCounter() - start) * 1000.0 / SDL_GetPerformanceFrequency());
    }
    return Median(times);
}

// A picture with detail everywhere, so no stretch can skip work on a flat colour.
static SDL_Surface* MakePicture() {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, pictureWidth, pictureHeight, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < picture->h; ++y) {
        auto row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < picture->w; ++x) row[x] = static_cast<Uint32>(x * 2654435761u ^ y * 40503u) & 0xFFFFFF;
    }
    return picture;
}

int main() {
    SDL_Surface* picture = MakePicture();
    struct Size {
        int width, height;
    };
    std::printf("picture into a window's image, median of %d (ms):\n", rounds);
    for (Size size : {Size{3840, 2160}, Size{5760, 3240}, Size{2560, 1440}, Size{1280, 720}, Size{1366, 768}}) {
        SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGB888);
        double linear = MedianOf([&] { ScalePictureInto(picture, output, true); });
        double nearest = MedianOf([&] { ScalePictureInto(picture, output, false); });
        std::printf("  %4dx%-4d  as drawn (linear where not a multiple) %6.2f   nearest %6.2f\n", size.width,
                    size.height, linear, nearest);
        SDL_FreeSurface(output);
    }

    // The earlier way at 4K: the software renderer stretching its target texture into the window.
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 3840, 2160, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(window);
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                            pictureWidth, pictureHeight);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    for (SDL_ScaleMode mode : {SDL_ScaleModeLinear, SDL_ScaleModeNearest}) {
        SDL_SetTextureScaleMode(target, mode);
        double cost = MedianOf([&] {
            SDL_RenderCopy(renderer, target, nullptr, nullptr);
            SDL_RenderFlush(renderer);
        });
        std::printf("  3840x2160  renderer stretching a target texture, %s: %6.2f\n",
                    mode == SDL_ScaleModeLinear ? "linear" : "nearest", cost);
    }
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(window);
    SDL_FreeSurface(picture);
    return 0;
}
