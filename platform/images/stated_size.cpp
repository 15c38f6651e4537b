// SPDX-License-Identifier: Zlib
// platform/images/stated_size.cpp - the width and height an image file states, read from its headers
// before any reader allocates for them. Every format the loader hands to SDL_image is covered, so
// a few bytes claiming a gigapixel are refused at once instead of decoded (JPEG and WebP readers
// allocate and fill whatever the header says, however little data follows).
#include <algorithm>
#include <cstdint>
#include "platform/big_endian.h"
#include "platform/internal.h"
#include "platform/probes.h"

// Up to count bytes at offset from where the source stood; how many there were.
static size_t ReadAt(SDL_RWops* source, Sint64 start, Sint64 offset, Uint8* into, size_t count) {
    if (SDL_RWseek(source, start + offset, RW_SEEK_SET) < 0) return 0;
    return SDL_RWread(source, into, 1, count);
}

static int64_t Little(const Uint8* bytes, int count) {
    int64_t value = 0;
    for (int k = count - 1; k >= 0; --k) value = value << 8 | bytes[k];
    return value;
}

// The first frame header (SOFn) of a JPEG, walking the marker segments from the start.
static bool JpegSize(SDL_RWops* source, Sint64 start, int64_t* width, int64_t* height) {
    Sint64 at = 2;                                          // past SOI
    for (;;) {
        Uint8 marker[2];
        if (ReadAt(source, start, at, marker, 2) != 2 || marker[0] != 0xFF) return false;
        if (marker[1] == 0xFF) {                            // fill byte before a marker
            ++at;
            continue;
        }
        at += 2;
        Uint8 code = marker[1];
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;     // no segment follows
        if (code == 0xD9 || code == 0xDA) return false;     // image data or the end before a frame header
        Uint8 segment[7];
        if (ReadAt(source, start, at, segment, sizeof segment) < 2) return false;
        bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            if (ReadAt(source, start, at, segment, sizeof segment) != sizeof segment) return false;
            *height = BigEndian(segment + 3, 2);
            *width = BigEndian(segment + 5, 2);
            return true;
        }
        int64_t length = BigEndian(segment, 2);
        if (length < 2) return false;
        at += length;
    }
}

// The canvas of a WebP: from its extended header, or its one lossy or lossless bitstream.
static bool WebpSize(SDL_RWops* source, Sint64 start, int64_t* width, int64_t* height) {
    Uint8 header[30];
    if (ReadAt(source, start, 0, header, sizeof header) != sizeof header) return false;
    const Uint8* chunk = header + 12;
    const Uint8* body = header + 20;
    if (SDL_memcmp(chunk, "VP8X", 4) == 0) {
        *width = Little(body + 4, 3) + 1;
        *height = Little(body + 7, 3) + 1;
    } else if (SDL_memcmp(chunk, "VP8L", 4) == 0) {
        if (body[0] != 0x2F) return false;
        int64_t bits = Little(body + 1, 4);
        *width = (bits & 0x3FFF) + 1;
        *height = ((bits >> 14) & 0x3FFF) + 1;
    } else if (SDL_memcmp(chunk, "VP8 ", 4) == 0) {
        if (body[3] != 0x9D || body[4] != 0x01 || body[5] != 0x2A) return false;
        *width = Little(body + 6, 2) & 0x3FFF;
        *height = Little(body + 8, 2) & 0x3FFF;
    } else {
        return false;
    }
    return true;
}

// The bigger of the logical screen and the first image of a GIF: SDL_image sizes the picture
// by the image's own descriptor, which may exceed the screen.
static bool GifSize(SDL_RWops* source, Sint64 start, int64_t* width, int64_t* height) {
    Uint8 header[13];
    if (ReadAt(source, start, 0, header, sizeof header) != sizeof header) return false;
    *width = Little(header + 6, 2);
    *height = Little(header + 8, 2);
    Sint64 at = 13;
    if (header[10] & 0x80) at += 3 << ((header[10] & 7) + 1);   // global colour table
    for (;;) {
        Uint8 block[10];
        if (ReadAt(source, start, at, block, 1) != 1) return false;
        if (block[0] == 0x2C) {                             // image descriptor
            if (ReadAt(source, start, at, block, sizeof block) != sizeof block) return false;
            *width = std::max(*width, Little(block + 5, 2));
            *height = std::max(*height, Little(block + 7, 2));
            return true;
        }
        if (block[0] != 0x21) return false;                 // the trailer, or not a GIF block
        at += 2;                                            // introducer and label
        for (;;) {                                          // the extension's data sub-blocks
            if (ReadAt(source, start, at, block, 1) != 1) return false;
            at += 1 + block[0];
            if (block[0] == 0) break;
        }
    }
}

// A BMP's info header: 16-bit sides in the old OS/2 form, signed 32-bit (negative: top-down) otherwise.
static bool BmpSize(SDL_RWops* source, Sint64 start, int64_t* width, int64_t* height) {
    Uint8 header[26];
    if (ReadAt(source, start, 0, header, sizeof header) != sizeof header) return false;
    if (Little(header + 14, 4) == 12) {
        *width = Little(header + 18, 2);
        *height = Little(header + 20, 2);
    } else {
        int64_t statedWidth = static_cast<int32_t>(Little(header + 18, 4));
        int64_t statedHeight = static_cast<int32_t>(Little(header + 22, 4));
        *width = statedWidth < 0 ? -statedWidth : statedWidth;
        *height = statedHeight < 0 ? -statedHeight : statedHeight;
    }
    return true;
}

static bool QoiSize(SDL_RWops* source, Sint64 start, int64_t* width, int64_t* height) {
    Uint8 header[12];
    if (ReadAt(source, start, 0, header, sizeof header) != sizeof header) return false;
    *width = BigEndian(header + 4, 4);
    *height = BigEndian(header + 8, 4);
    return true;
}

// The stated size of an image of the given format (as OtherFormat names it); false when the
// header does not state one. The source is left where it was.
bool StatedImageSize(SDL_RWops* source, const char* format, int64_t* width, int64_t* height) {
    *width = *height = 0;
    Sint64 start = SDL_RWtell(source);
    bool found = false;
    if (SDL_strcmp(format, "JPG") == 0) found = JpegSize(source, start, width, height);
    else if (SDL_strcmp(format, "WEBP") == 0) found = WebpSize(source, start, width, height);
    else if (SDL_strcmp(format, "GIF") == 0) found = GifSize(source, start, width, height);
    else if (SDL_strcmp(format, "BMP") == 0) found = BmpSize(source, start, width, height);
    else if (SDL_strcmp(format, "QOI") == 0) found = QoiSize(source, start, width, height);
    SDL_RWseek(source, start, RW_SEEK_SET);
    return found;
}

long long imagePixelCap = imagePixelLimit;

// Within the pixel cap, with no product that can overflow: each side is checked first.
bool WithinPixelLimit(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= imagePixelCap && height <= imagePixelCap && width * height <= imagePixelCap;
}
