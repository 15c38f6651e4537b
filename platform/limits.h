// SPDX-License-Identifier: Zlib
// limits.h - the most a file the program reads may hold, and what it may decode to: every such
// cap in one place, the kit's and the effect runtime's. Anything larger is refused before the
// readers and decoders allocate for it.
#pragma once
#include <cstddef>
#include <cstdint>

// The kit's images and sounds.
constexpr int64_t imagePixelLimit = 8192LL * 8192;          // 64 megapixels
constexpr size_t imageFileLimit = size_t{256} << 20;        // bytes of an image file, or of one handed over in memory
constexpr size_t soundDecodedLimit = size_t{256} << 20;     // bytes of samples, decoded or converted
constexpr size_t soundFileLimit = soundDecodedLimit;        // bytes of a sound file

// The effect runtime's files and the images they name.
constexpr int64_t effectMostFileBytes = 1 << 20;
constexpr int64_t effectMostImageBytes = 16 << 20;
constexpr int effectMostImageSide = 4096;
