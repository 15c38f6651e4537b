// SPDX-License-Identifier: Zlib
// platform/images/decode.cpp - turns an image file's bytes into the pixels a texture is made from: decoded
// (PNG through libpng straight into ARGB8888, any other SDL_image format through SDL), an image
// without alpha keyed on (255, 0, 255), fully transparent texels coloured like their nearest
// visible neighbours (so bilinear filtering at a sprite's edge blends towards the sprite's own
// colour instead of a dark fringe), and the opacity and visible bounds found. Needs no window or
// renderer, and knows nothing of the window or input: it stops at its next row once the flag it is
// handed is set. So it runs on the preparation threads and under the fuzzer.
#include <SDL_image.h>
#include <png.h>
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"

constexpr Uint32 keyColour = 0x00FF00FFu;            // (255, 0, 255) in ARGB8888, alpha 0

// What libpng's callbacks reach while one PNG decodes.
struct PngReading {
    SDL_RWops* source;
    std::string* failure;                           // libpng's complaint, instead of its stderr line
    std::string warning;                            // the last warning: often says why the error came
    const std::atomic<bool>* stop;                  // set: give up at the next read or row
    jmp_buf escape;                                 // where a decode error lands
};

static void PngRead(png_structp png, png_bytep into, size_t length) {
    PngReading* reading = static_cast<PngReading*>(png_get_io_ptr(png));
    if (*reading->stop) png_error(png, "the game is ending");
    if (SDL_RWread(reading->source, into, 1, length) != length) png_error(png, "the file ends early");
}

static void PngError(png_structp png, png_const_charp message) {
    PngReading* reading = static_cast<PngReading*>(png_get_error_ptr(png));
    *reading->failure = message;
    if (!reading->warning.empty()) *reading->failure += " (" + reading->warning + ")";
    longjmp(reading->escape, 1);
}

// A row of a big image can take a while; ending the game does not wait for the rest.
static void PngRowDone(png_structp png, png_uint_32, int) {
    if (*static_cast<PngReading*>(png_get_io_ptr(png))->stop) png_error(png, "the game is ending");
}

// Damaged extras are skipped quietly; the last complaint is kept in case an error follows.
static void PngWarning(png_structp png, png_const_charp message) {
    static_cast<PngReading*>(png_get_error_ptr(png))->warning = message;
}

// Decodes a PNG into a new ARGB8888 surface in one pass: palettes, grey, 16-bit channels and
// transparency chunks are expanded by libpng on the way. hasAlpha: the file has an alpha
// channel or a transparency chunk. Null with *failure set when the image is unusable.
SDL_Surface* DecodePng(SDL_RWops* source, bool* hasAlpha, std::string* failure, const std::atomic<bool>& stop) {
    PngReading reading{source, failure, {}, &stop, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, PngError, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *failure = "out of memory";
        return nullptr;
    }
    SDL_Surface* volatile pixels = nullptr;
    std::vector<png_bytep> rows;
    if (setjmp(reading.escape) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        SDL_FreeSurface(pixels);
        return nullptr;
    }
    png_set_read_fn(png, &reading, PngRead);
    png_set_read_status_fn(png, PngRowDone);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!WithinPixelLimit(width, height)) png_error(png, "more than 64 megapixels");
    int colourType = png_get_color_type(png, info);
    *hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);                            // palette and low-bit grey to 8-bit, tRNS to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);                               // B, G, R, A in memory: ARGB8888 as a 32-bit word
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER); // opaque alpha where the file has none
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected pixel layout");
    // Every row is written by libpng, so the pixels are not cleared first: clearing 256 MB is a
    // long stretch in which ending the game could not stop the decode.
    void* texels = SDL_malloc(size_t{width} * 4 * height);
    pixels = texels == nullptr ? nullptr
                               : SDL_CreateRGBSurfaceWithFormatFrom(texels, static_cast<int>(width), static_cast<int>(height),
                                                                    32, static_cast<int>(width) * 4, SDL_PIXELFORMAT_ARGB8888);
    if (pixels == nullptr) {
        SDL_free(texels);
        png_error(png, "out of memory");
    }
    pixels->flags &= ~SDL_PREALLOC;                 // SDL_FreeSurface frees the texels with the surface
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = static_cast<png_bytep>(pixels->pixels) + static_cast<size_t>(y) * pixels->pitch;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

// True when the bytes ahead start like a PNG; the source stays where it was. Four bytes, as
// SDL_image tells a PNG: one whose signature is damaged after them is ours to refuse quietly,
// where SDL_image's libpng would print its complaint.
static bool IsPng(SDL_RWops* source) {
    static const Uint8 signature[4] = {0x89, 'P', 'N', 'G'};
    Uint8 header[4];
    Sint64 start = SDL_RWtell(source);
    size_t read = SDL_RWread(source, header, 1, sizeof header);
    SDL_RWseek(source, start, RW_SEEK_SET);
    return read == sizeof header && SDL_memcmp(header, signature, sizeof header) == 0;
}

// Copies the decoded surface into a new ARGB8888 one. The common layouts (RGBA, RGB without a
// colour key) are swizzled directly; everything else goes through SDL's own conversion.
static SDL_Surface* ToArgb(SDL_Surface* loaded) {
    Uint32 format = loaded->format->format;
    bool direct = !SDL_HasColorKey(loaded) &&
                  (format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_RGB24);
    if (!direct) return SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, loaded->w, loaded->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (argb == nullptr) return nullptr;
    for (int y = 0; y < loaded->h; ++y) {
        const Uint8* in = static_cast<const Uint8*>(loaded->pixels) + static_cast<size_t>(y) * loaded->pitch;
        Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
        if (format == SDL_PIXELFORMAT_ABGR8888) {
            for (int x = 0; x < loaded->w; ++x, in += 4)
                out[x] = (Uint32{in[3]} << 24) | (Uint32{in[0]} << 16) | (Uint32{in[1]} << 8) | in[2];
        } else {
            for (int x = 0; x < loaded->w; ++x, in += 3)
                out[x] = 0xFF000000u | (Uint32{in[0]} << 16) | (Uint32{in[1]} << 8) | in[2];
        }
    }
    return argb;
}

// One bit per texel, a row of 64-bit words per image row.
struct TexelMask {
    int width, height, words;
    std::vector<uint64_t> bits;
    uint64_t* Row(int y) { return bits.data() + static_cast<size_t>(y) * words; }
};

// Keys the transparent colour (when asked), and in the same pass marks the texels with any alpha,
// and finds whether all are opaque and the box around the visible ones. False when the game began
// to end before the last row: a big image's pass is long.
static bool ScanTexels(SDL_Surface* surface, bool key, TexelMask* visible, PreparedImage* out,
                       const std::atomic<bool>& stop) {
    int left = surface->w, top = surface->h, right = -1, bottom = -1;
    Uint32 alphaAnd = 0xFF000000u;
    for (int y = 0; y < surface->h; ++y) {
        if (stop) return false;
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
        uint64_t* maskRow = visible->Row(y);
        int first = -1, last = -1;
        for (int x = 0; x < surface->w; ++x) {
            Uint32 p = row[x];
            if (key && (p & 0x00FFFFFFu) == keyColour) row[x] = p = keyColour;
            alphaAnd &= p;
            if ((p >> 24) == 0) continue;
            maskRow[x >> 6] |= uint64_t{1} << (x & 63);
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    out->opaque = alphaAnd == 0xFF000000u;
    if (right < 0) {
        out->visible = {0, 0, 0, 0};
        return true;
    }
    // One texel of margin: the reach of bilinear filtering.
    left = std::max(left - 1, 0);
    top = std::max(top - 1, 0);
    right = std::min(right + 1, surface->w - 1);
    bottom = std::min(bottom + 1, surface->h - 1);
    out->visible = {left, top, right - left + 1, bottom - top + 1};
    return true;
}

// Gives fully transparent texels the mean colour of their already coloured neighbours, ring by
// ring outwards from the visible texels; filtering only ever reaches a few texels past a visible
// one. Each ring is the coloured mask grown by one texel, found a word at a time, so the cost
// follows the sprites' outlines rather than the image's area. False when the game began to end
// before the last ring.
static bool BleedIntoTransparent(SDL_Surface* surface, TexelMask* coloured, const std::atomic<bool>& stop) {
    constexpr int bleedRings = 4;
    const int width = surface->w, height = surface->h, words = coloured->words;
    const uint64_t lastWordMask = (width & 63) == 0 ? ~uint64_t{0} : (uint64_t{1} << (width & 63)) - 1;
    const int stride = surface->pitch / 4;
    Uint32* pixels = static_cast<Uint32*>(surface->pixels);
    std::vector<uint64_t> widened(coloured->bits.size()), ring(coloured->bits.size());
    for (int pass = 0; pass < bleedRings; ++pass) {
        if (stop) return false;
        for (int y = 0; y < height; ++y) {
            const uint64_t* in = coloured->Row(y);
            uint64_t* out = widened.data() + static_cast<size_t>(y) * words;
            for (int w = 0; w < words; ++w) {
                uint64_t before = w > 0 ? in[w - 1] >> 63 : 0, after = w + 1 < words ? in[w + 1] << 63 : 0;
                out[w] = in[w] | (in[w] << 1) | before | (in[w] >> 1) | after;
            }
        }
        bool any = false;
        for (int y = 0; y < height; ++y) {
            const uint64_t* above = widened.data() + static_cast<size_t>(std::max(y - 1, 0)) * words;
            const uint64_t* here = widened.data() + static_cast<size_t>(y) * words;
            const uint64_t* below = widened.data() + static_cast<size_t>(std::min(y + 1, height - 1)) * words;
            const uint64_t* done = coloured->Row(y);
            uint64_t* out = ring.data() + static_cast<size_t>(y) * words;
            for (int w = 0; w < words; ++w) {
                out[w] = (above[w] | here[w] | below[w]) & ~done[w];
                any = any || out[w] != 0;
            }
            out[words - 1] &= lastWordMask;
        }
        if (!any) return true;
        for (int y = 0; y < height; ++y) {
            if (stop) return false;
            const uint64_t* ringRow = ring.data() + static_cast<size_t>(y) * words;
            for (int w = 0; w < words; ++w)
                for (uint64_t bits = ringRow[w]; bits != 0; bits &= bits - 1) {
                    int x = w * 64 + std::countr_zero(bits);
                    unsigned red = 0, green = 0, blue = 0, count = 0;
                    for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
                        const uint64_t* source = coloured->Row(ny);
                        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                            if (((source[nx >> 6] >> (nx & 63)) & 1) == 0) continue;
                            Uint32 p = pixels[static_cast<size_t>(ny) * stride + nx];
                            red += (p >> 16) & 0xFF;
                            green += (p >> 8) & 0xFF;
                            blue += p & 0xFF;
                            ++count;
                        }
                    }
                    pixels[static_cast<size_t>(y) * stride + x] = ((red / count) << 16) | ((green / count) << 8) | (blue / count);
                }
        }
        for (size_t k = 0; k < ring.size(); ++k) coloured->bits[k] |= ring[k];  // sources of the next ring
    }
    return true;
}

// Any other format through SDL_image, then converted; the common layouts are swizzled directly.
// Only the formats the data directory is scanned for, told by their first bytes: SDL_image would
// otherwise take any of its dozen formats on a guess from the bytes (a GIMP file named .png, say),
// and some of its rarer readers trust sizes in the file.
static const char* OtherFormat(SDL_RWops* source) {
    Uint8 header[12] = {};
    Sint64 start = SDL_RWtell(source);
    size_t read = SDL_RWread(source, header, 1, sizeof header);
    SDL_RWseek(source, start, RW_SEEK_SET);
    if (read >= 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF) return "JPG";
    if (read >= 2 && header[0] == 'B' && header[1] == 'M') return "BMP";
    if (read >= 4 && SDL_memcmp(header, "GIF8", 4) == 0) return "GIF";
    if (read >= 12 && SDL_memcmp(header, "RIFF", 4) == 0 && SDL_memcmp(header + 8, "WEBP", 4) == 0) return "WEBP";
    if (read >= 4 && SDL_memcmp(header, "qoif", 4) == 0) return "QOI";
    return nullptr;
}

static SDL_Surface* DecodeOther(SDL_RWops* source, bool* hasAlpha, std::string* failure, const std::atomic<bool>& stop) {
    const char* format = OtherFormat(source);
    if (format == nullptr) {
        *failure = "not a PNG, JPEG, BMP, GIF, WebP or QOI image";
        return nullptr;
    }
    int64_t statedWidth = 0, statedHeight = 0;
    if (!StatedImageSize(source, format, &statedWidth, &statedHeight)) {
        *failure = "no image size in its header";
        return nullptr;
    }
    if (!WithinPixelLimit(statedWidth, statedHeight)) {
        *failure = "more than 64 megapixels";
        return nullptr;
    }
    SDL_Surface* loaded = IMG_LoadTyped_RW(source, 0, format);
    if (loaded == nullptr) {
        *failure = IMG_GetError();
        return nullptr;
    }
    SDL_Surface* pixels = nullptr;
    if (loaded->w <= 0 || loaded->h <= 0 || !WithinPixelLimit(loaded->w, loaded->h)) {
        *failure = "more than 64 megapixels";
    } else if (stop) {
        *failure = "the game is ending";
    } else {
        *hasAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || SDL_HasColorKey(loaded);
        pixels = ToArgb(loaded);
        if (pixels == nullptr) *failure = SDL_GetError();
    }
    SDL_FreeSurface(loaded);
    return pixels;
}

bool PrepareImage(SDL_RWops* source, PreparedImage* out, const std::atomic<bool>& stop) {
    *out = {nullptr, false, {0, 0, 0, 0}, ""};
    if (source == nullptr) {
        out->failure = SDL_GetError();
        return false;
    }
    if (stop) {
        SDL_RWclose(source);
        out->failure = "the game is ending";
        return false;
    }
    bool hasAlpha = false;
    SDL_Surface* pixels = IsPng(source) ? DecodePng(source, &hasAlpha, &out->failure, stop)
                                        : DecodeOther(source, &hasAlpha, &out->failure, stop);
    SDL_RWclose(source);
    if (pixels == nullptr) return false;
    // The passes below are as long as the decode; each stops row by row once the game is ending.
    TexelMask mask{pixels->w, pixels->h, (pixels->w + 63) / 64, {}};
    bool finished = !stop;
    if (finished) mask.bits.assign(static_cast<size_t>(mask.words) * pixels->h, 0);
    finished = finished && ScanTexels(pixels, !hasAlpha, &mask, out, stop);
    finished = finished && (out->opaque || BleedIntoTransparent(pixels, &mask, stop));
    if (!finished) {
        SDL_FreeSurface(pixels);
        *out = {nullptr, false, {0, 0, 0, 0}, "the game is ending"};
        return false;
    }
    out->pixels = pixels;
    return true;
}

// Bytes in memory that stop coming once the game is ending: SDL_image's readers (JPEG above all)
// pull their input a piece at a time, and one starved of input finishes quickly.
struct StoppableBytes {
    const Uint8* data;
    Sint64 size, at;
    const std::atomic<bool>* stop;
};

static Sint64 StoppableSize(SDL_RWops* context) {
    return static_cast<StoppableBytes*>(context->hidden.unknown.data1)->size;
}

static Sint64 StoppableSeek(SDL_RWops* context, Sint64 offset, int whence) {
    StoppableBytes* bytes = static_cast<StoppableBytes*>(context->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? bytes->at : bytes->size;
    if (offset < -base || offset > bytes->size - base) return SDL_SetError("seek out of the file");
    bytes->at = base + offset;
    return bytes->at;
}

static size_t StoppableRead(SDL_RWops* context, void* into, size_t size, size_t count) {
    StoppableBytes* bytes = static_cast<StoppableBytes*>(context->hidden.unknown.data1);
    if (*bytes->stop || size == 0) return 0;
    size_t whole = std::min(count, static_cast<size_t>(bytes->size - bytes->at) / size);
    SDL_memcpy(into, bytes->data + bytes->at, whole * size);
    bytes->at += static_cast<Sint64>(whole * size);
    return whole;
}

static size_t StoppableWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

static int StoppableClose(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
}

// The file is read whole through a descriptor of a regular file: nothing else is opened, and no
// open or read can block.
bool PrepareImageFile(const std::string& path, PreparedImage* out, const std::atomic<bool>& stop) {
    std::vector<Uint8> bytes;
    std::string why;
    if (!ReadRegularFile(path, imageFileLimit, &bytes, &why)) {
        *out = {nullptr, false, {0, 0, 0, 0}, why};
        return false;
    }
    if (bytes.empty()) {
        *out = {nullptr, false, {0, 0, 0, 0}, "the file is empty"};
        return false;
    }
    StoppableBytes reading{bytes.data(), static_cast<Sint64>(bytes.size()), 0, &stop};
    SDL_RWops* source = SDL_AllocRW();
    if (source != nullptr) {
        source->size = StoppableSize;
        source->seek = StoppableSeek;
        source->read = StoppableRead;
        source->write = StoppableWrite;
        source->close = StoppableClose;
        source->type = SDL_RWOPS_UNKNOWN;
        source->hidden.unknown.data1 = &reading;
    }
    CountMade("decoded image", path);
    return PrepareImage(source, out, stop);
}
