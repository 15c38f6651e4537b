// SPDX-License-Identifier: Zlib
// big_endian.h - the numbers image headers store most significant byte first (PNG, JPEG), read the
// same way by the kit's size checks, its workers' ordering and the effect runtime's loader.
#pragma once
#include <cstdint>

// The number in count bytes (1 to 4) from bytes.
inline uint32_t BigEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int k = 0; k < count; ++k) value = value << 8 | bytes[k];
    return value;
}
