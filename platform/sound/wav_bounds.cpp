// SPDX-License-Identifier: Zlib
// platform/sound/wav_bounds.cpp - what a WAV file's chunks claim, checked against the file before SDL
// reads it: SDL's reader allocates whatever length a chunk states and only then reads, so an
// 81-byte file stating a 1.6 GB data chunk cost 3.25 GB once its µ-law was widened.
#include <cstdint>
#include "platform/internal.h"

static uint32_t Little32(const Uint8* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// How many bytes of samples SDL makes of each byte of data: µ-law and A-law widen to 16 bits,
// ADPCM nibbles to 16-bit samples, 24-bit PCM to 32 bits; 4 covers every format SDL knows.
static uint64_t Widening(const Uint8* format, uint32_t formatLength) {
    constexpr uint16_t extensible = 0xFFFE, aLaw = 6, muLaw = 7;
    uint16_t tag = static_cast<uint16_t>(format[0] | format[1] << 8);
    if (tag == extensible && formatLength >= 26) tag = static_cast<uint16_t>(format[24] | format[25] << 8);
    if (tag == 1 || tag == 3) return formatLength >= 16 && format[14] == 24 ? 2 : 1;
    if (tag == aLaw || tag == muLaw) return 2;
    return 4;
}

// True when every chunk up to the samples lies inside the file and the samples, once decoded,
// stay within soundDecodedLimit; otherwise false with why. Chunks are walked as SDL walks them
// (padded to an even length); what SDL would refuse on its own is left for it to say.
bool WavFitsItsFile(const Uint8* data, size_t size, std::string* why) {
    constexpr size_t riffHeader = 12, bareHeader = 4, chunkHeader = 8;
    size_t first = 0;
    if (size >= riffHeader && SDL_memcmp(data, "RIFF", 4) == 0 && SDL_memcmp(data + 8, "WAVE", 4) == 0)
        first = riffHeader;
    else if (size >= bareHeader && SDL_memcmp(data, "WAVE", 4) == 0)
        first = bareHeader;                 // SDL reads a file without its RIFF header too
    else
        return true;
    const Uint8* format = nullptr;
    uint32_t formatLength = 0;
    for (size_t at = first; size - at >= chunkHeader;) {
        uint32_t length = Little32(data + at + 4);
        size_t room = size - at - chunkHeader;
        if (length > room) {
            *why = "its '" + std::string(reinterpret_cast<const char*>(data + at), 4) + "' chunk states " +
                   std::to_string(length) + " bytes, the file holds " + std::to_string(room);
            return false;
        }
        if (SDL_memcmp(data + at, "fmt ", 4) == 0 && length >= 16) {
            format = data + at + chunkHeader;
            formatLength = length;
        }
        if (SDL_memcmp(data + at, "data", 4) == 0) {
            uint64_t decoded = uint64_t{length} * (format != nullptr ? Widening(format, formatLength) : 4);
            if (decoded > soundDecodedLimit) {
                *why = "decodes to more than " + std::to_string(soundDecodedLimit >> 20) + " MiB";
                return false;
            }
            return true;
        }
        at += chunkHeader + length + (length & 1);
        if (at > size) break;
    }
    return true;
}
