// SPDX-License-Identifier: Zlib
// platform/screen/scale.cpp - the 1920x1080 picture put into a window's image of another size,
// on the CPU, for the software renderer: black bars where the shapes differ, and the picture
// centred in between.
//
// A window a whole number of times the picture's size (3840x2160, 5760x3240) gets each pixel as
// a k x k block: no filter to compute, only stores, and each source row is read once for all k
// of its copies. At 2x that is 33 MB a frame written with wide stores that bypass the cache (the
// X server reads the image next, not us). Any other size is stretched with a filter.
#include <emmintrin.h>
#include <algorithm>
#include <cstring>
#include "platform/internal.h"

// Where the picture lands in an output of this size: as large as fits, centred.
SDL_Rect PictureRectIn(int outputWidth, int outputHeight) {
    double scale = std::min(static_cast<double>(outputWidth) / pictureWidth,
                            static_cast<double>(outputHeight) / pictureHeight);
    SDL_Rect target;
    target.w = static_cast<int>(pictureWidth * scale + 0.5);
    target.h = static_cast<int>(pictureHeight * scale + 0.5);
    target.x = (outputWidth - target.w) / 2;
    target.y = (outputHeight - target.h) / 2;
    return target;
}

// One source row of 4-byte pixels as two output rows, each pixel twice across.
static void DoubleRow(const Uint32* source, int width, Uint8* first, Uint8* second) {
    int x = 0;
    bool aligned = (reinterpret_cast<uintptr_t>(first) | reinterpret_cast<uintptr_t>(second)) % 16 == 0;
    if (aligned) {
        for (; x + 4 <= width; x += 4) {
            __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
            __m128i low = _mm_unpacklo_epi32(four, four);     // p0 p0 p1 p1
            __m128i high = _mm_unpackhi_epi32(four, four);    // p2 p2 p3 p3
            __m128i* a = reinterpret_cast<__m128i*>(first + x * 8);
            __m128i* b = reinterpret_cast<__m128i*>(second + x * 8);
            _mm_stream_si128(a, low);
            _mm_stream_si128(a + 1, high);
            _mm_stream_si128(b, low);
            _mm_stream_si128(b + 1, high);
        }
    }
    for (; x < width; ++x) {
        Uint32 pair[2] = {source[x], source[x]};
        std::memcpy(first + x * 8, pair, sizeof pair);
        std::memcpy(second + x * 8, pair, sizeof pair);
    }
}

// Each 4-byte pixel of source as a factor x factor block at (left, top) of the output.
static void RepeatPixels(const SDL_Surface* source, SDL_Surface* output, int factor, int left, int top) {
    Uint8* origin = static_cast<Uint8*>(output->pixels) + static_cast<size_t>(top) * output->pitch + left * 4;
    for (int y = 0; y < source->h; ++y) {
        auto row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) +
                                                   static_cast<size_t>(y) * source->pitch);
        Uint8* first = origin + static_cast<size_t>(y) * factor * output->pitch;
        if (factor == 1) {
            std::memcpy(first, row, static_cast<size_t>(source->w) * 4);
            continue;
        }
        if (factor == 2) {
            DoubleRow(row, source->w, first, first + output->pitch);
            continue;
        }
        auto wide = reinterpret_cast<Uint32*>(first);
        for (int x = 0; x < source->w; ++x) std::fill_n(wide + x * factor, factor, row[x]);
        for (int copy = 1; copy < factor; ++copy)  // the rest of the block's rows are this one again
            std::memcpy(first + static_cast<size_t>(copy) * output->pitch, first, static_cast<size_t>(source->w) * factor * 4);
    }
    _mm_sfence();  // the streamed stores are all out before the server is told to read
}

// Black over the output outside the picture's rectangle.
static void ClearBars(SDL_Surface* output, const SDL_Rect& picture) {
    Uint32 black = SDL_MapRGB(output->format, 0, 0, 0);
    SDL_Rect bars[4] = {{0, 0, output->w, picture.y},
                        {0, picture.y + picture.h, output->w, output->h - picture.y - picture.h},
                        {0, picture.y, picture.x, picture.h},
                        {picture.x + picture.w, picture.y, output->w - picture.x - picture.w, picture.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(output, &bar, black);
}

// Puts the picture (a surface of the back buffer's size, in the output's pixel format) into the
// output: pixel blocks at whole multiples, else stretched with the filter; bars around it.
void ScalePictureInto(SDL_Surface* picture, SDL_Surface* output, bool linear) {
    SDL_Rect target = PictureRectIn(output->w, output->h);
    ClearBars(output, target);
    int factor = target.w / pictureWidth;
    bool whole = target.w == factor * pictureWidth && target.h == factor * pictureHeight;
    bool fourBytes = picture->format->BytesPerPixel == 4 && output->format->BytesPerPixel == 4;
    if (whole && fourBytes) {
        RepeatPixels(picture, output, factor, target.x, target.y);
    } else if (linear && fourBytes) {
        SDL_SoftStretchLinear(picture, nullptr, output, &target);
    } else {
        SDL_SoftStretch(picture, nullptr, output, &target);
    }
}
