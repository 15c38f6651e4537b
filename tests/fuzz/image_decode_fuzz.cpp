// SPDX-License-Identifier: Zlib
// image_decode_fuzz.cpp - arbitrary bytes through the image loader's decode and preparation
// (PrepareImage, the same function a load uses), without a window. Whatever a user drops into
// data/ must be refused or prepared, never crash, overrun or allocate without bound.
//
// Images are held to a megapixel here: a hundred bytes may state a legal 49-megapixel image whose
// filling takes minutes under the sanitizers, time the decoders' own code never sees.
#include <cstddef>
#include <cstdint>
#include "platform/internal.h"
#include "platform/probes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr long long fuzzedPixelCap = 1 << 20;
    imagePixelCap = fuzzedPixelCap;
    static const std::atomic<bool> neverStop{false};
    PreparedImage prepared;
    if (!PrepareImage(SDL_RWFromConstMem(data, static_cast<int>(size)), &prepared, neverStop)) return 0;
    // What a texture is made from: one ARGB8888 surface, the visible box inside it.
    SDL_Surface* pixels = prepared.pixels;
    if (pixels->format->format != SDL_PIXELFORMAT_ARGB8888 || prepared.visible.x < 0 || prepared.visible.y < 0 ||
        prepared.visible.x + prepared.visible.w > pixels->w || prepared.visible.y + prepared.visible.h > pixels->h)
        __builtin_trap();
    SDL_FreeSurface(pixels);
    return 0;
}
