// SPDX-License-Identifier: Zlib
// read_back.cpp - pixels of the picture and of the window, for the tests' checks.
#include "tests/support/read_back.h"
#include "platform/internal.h"

// Reads a rectangle of the renderer's current target (the whole target when rect is null).
static std::vector<Uint32> ReadTarget(SDL_Renderer* renderer, const SDL_Rect* rect, int width, int height) {
    // Widening before the multiplication keeps the product out of int range limits.
    std::vector<Uint32> pixels(static_cast<size_t>(width) * height);
    // A null renderer or failed read gives zeros in the full size asked for, so callers can still
    // index the result; alpha 0 tells them from real black, 0xFF000000.
    if (renderer == nullptr || SDL_RenderReadPixels(renderer, rect, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
        return std::vector<Uint32>(pixels.size(), 0);
    for (Uint32& pixel : pixels) pixel |= 0xFF000000;
    return pixels;
}

// The buffer is sized from the picture while a null rectangle reads the whole target, so the
// current target must not be larger.
std::vector<Uint32> ReadPicture() { return ReadTarget(platformRenderer, nullptr, pictureWidth, pictureHeight); }

std::vector<Uint32> ReadPicture(int x, int y, int width, int height) {
    SDL_Rect rect = {x, y, width, height};
    return ReadTarget(platformRenderer, &rect, width, height);
}

Uint32 PictureAt(int x, int y) { return ReadPicture(x, y, 1, 1)[0]; }

std::vector<Uint32> ReadWindow(int width, int height) {
    SDL_Renderer* renderer = SDL_GetRenderer(platformWindow);
    SDL_RendererInfo made = {};
    // Without a renderer, or with the software one, the image is taken from the window's surface.
    bool software = renderer == nullptr || (SDL_GetRendererInfo(renderer, &made) == 0 && SDL_strcmp(made.name, "software") == 0);
    SDL_Surface* image = software ? SDL_GetWindowSurface(platformWindow) : nullptr;
    if (image != nullptr) {
        if (image->w != width || image->h != height) return {};
        std::vector<Uint32> pixels(static_cast<size_t>(width) * height);
        // The surface may use another pixel format or padded rows; the conversion packs it into
        // rows of width * 4 bytes.
        SDL_ConvertPixels(width, height, image->format->format, image->pixels, image->pitch, SDL_PIXELFORMAT_ARGB8888,
                          pixels.data(), width * 4);
        for (Uint32& pixel : pixels) pixel |= 0xFF000000;
        return pixels;
    }
    // The window target: the renderer's output must be the window's size.
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    // Null selects the window itself; the previous target is put back below so that drawing can go
    // on.
    SDL_SetRenderTarget(renderer, nullptr);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    std::vector<Uint32> pixels;
    // Checked before reading, because the buffer is sized from the arguments; a mismatch leaves
    // the result empty.
    if (outputWidth == width && outputHeight == height) pixels = ReadTarget(renderer, nullptr, width, height);
    SDL_SetRenderTarget(renderer, target);
    return pixels;
}
