// SPDX-License-Identifier: Zlib
// PNG files decoded by our own libpng reader: every layout a user may drop in comes out as the
// same ARGB8888 texels SDL_image gives, and a damaged file is refused with a one-line reason and
// nothing printed by the library.
#include <gtest/gtest.h>
#include <SDL_image.h>
#include <zlib.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/internal.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutBigEndian(Bytes* bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes->push_back(static_cast<uint8_t>(value >> shift));
}

// A PNG chunk with its length and CRC.
Bytes Chunk(const char* type, const Bytes& data) {
    Bytes chunk;
    PutBigEndian(&chunk, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), body.begin(), body.end());
    PutBigEndian(&chunk, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    return chunk;
}

// An RGB image of width x height whose stored rows are `rows` (filter bytes included).
Bytes Png(uint32_t width, uint32_t height, const Bytes& rows) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigEndian(&header, width);
    PutBigEndian(&header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});      // 8-bit RGB, no interlace
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    for (const Bytes& chunk : {Chunk("IHDR", header), Chunk("IDAT", packed), Chunk("IEND", {})})
        png.insert(png.end(), chunk.begin(), chunk.end());
    return png;
}

// 2 x 2 grey-blue texels, each row with filter type 0.
Bytes GoodPng() { return Png(2, 2, {0, 64, 64, 90, 64, 64, 90, 0, 64, 64, 90, 64, 64, 90}); }

// Decodes the bytes; captures what the decode printed on stderr.
bool Decode(const Bytes& bytes, PreparedImage* out, std::string* printed) {
    testing::internal::CaptureStderr();
    bool ok = PrepareImage(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), out, decodesStopping);
    *printed = testing::internal::GetCapturedStderr();
    return ok;
}

struct DamageCase {
    const char* name;
    Bytes bytes;
    const char* reasonPart;                         // expected somewhere in the reason
};

TEST(PngDecode, DamagedFilesAreRefusedWithOneLineAndNothingPrinted) {
    Bytes good = GoodPng();
    PreparedImage intact;
    std::string printed;
    ASSERT_TRUE(Decode(good, &intact, &printed)) << intact.failure;
    SDL_FreeSurface(intact.pixels);
    Bytes badCrc = good;
    badCrc[good.size() - 12 - 1] ^= 0xFF;           // IDAT's stored CRC, just before IEND
    Bytes badData = Png(2, 2, {0, 1, 2, 3, 4, 5, 6});  // rows too short for the header's size
    Bytes badFilter = Png(2, 2, Bytes(2 * (1 + 2 * 3), 9));  // filter type 9 does not exist
    Bytes huge = Png(9000, 9000, {0});
    Bytes zeroWide = Png(0, 2, {0});
    Bytes signatureDamaged = good;
    signatureDamaged[5] = 0;                        // "\x89PNG\r\0...": SDL_image's libpng would print
    const std::vector<DamageCase> cases = {
        {"truncated after the header", Bytes(good.begin(), good.begin() + 33), "ends early"},
        {"truncated inside the data", Bytes(good.begin(), good.end() - 20), ""},
        {"IDAT CRC wrong", badCrc, "CRC"},
        {"rows missing", badData, ""},
        {"unknown row filter", badFilter, "filter"},
        {"9000 x 9000 pixels", huge, "megapixels"},
        {"zero width", zeroWide, "IHDR"},
        {"signature only", Bytes(good.begin(), good.begin() + 8), "ends early"},
        {"signature damaged after its first four bytes", signatureDamaged, "ASCII"},
        {"a GIMP file, which SDL_image would read", Bytes{'g', 'i', 'm', 'p', ' ', 'x', 'c', 'f', ' ', 'v', '0', '1', '1', 0}, "not a PNG"},
    };
    for (const DamageCase& damage : cases) {
        SCOPED_TRACE(damage.name);
        PreparedImage out;
        EXPECT_FALSE(Decode(damage.bytes, &out, &printed));
        EXPECT_EQ(out.pixels, nullptr);
        EXPECT_EQ(printed, "");
        EXPECT_FALSE(out.failure.empty());
        EXPECT_EQ(out.failure.find('\n'), std::string::npos) << out.failure;
        EXPECT_NE(out.failure.find(damage.reasonPart), std::string::npos) << out.failure;
    }
}

// Every layout among the fuzz seeds (palette, grey, 1- and 2-bit, 16-bit, tRNS, keyed RGB, RGBA)
// gives exactly the texels SDL_image's decode converted to ARGB8888 gives, before keying and
// bleeding (compared where the texel is visible; transparent texels are recoloured on purpose).
TEST(PngDecode, EveryLayoutMatchesSdlImage) {
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BRISK_SOURCE_DIR "/tests/fuzz/image_decode_fuzz_seeds")) {
        std::string path = entry.path().string();
        SCOPED_TRACE(path);
        // Ours first: SDL_image would try to allocate the huge seed's 40 GB.
        bool hasAlpha = false;
        std::string failure;
        SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
        SDL_Surface* decoded = DecodePng(file, &hasAlpha, &failure, decodesStopping);
        SDL_RWclose(file);
        SDL_Surface* loaded = decoded != nullptr ? IMG_Load(path.c_str()) : nullptr;
        if (loaded == nullptr) {
            EXPECT_EQ(decoded, nullptr) << "SDL_image refuses what we decode";
            SDL_FreeSurface(decoded);
            continue;
        }
        SDL_Surface* expected = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        EXPECT_EQ(hasAlpha, SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || SDL_HasColorKey(loaded));
        ASSERT_EQ(decoded->w, expected->w);
        ASSERT_EQ(decoded->h, expected->h);
        int differing = 0;
        for (int y = 0; y < decoded->h; ++y)
            for (int x = 0; x < decoded->w; ++x) {
                Uint32 want = static_cast<Uint32*>(expected->pixels)[y * expected->pitch / 4 + x];
                Uint32 got = static_cast<Uint32*>(decoded->pixels)[y * decoded->pitch / 4 + x];
                if (SDL_HasColorKey(loaded) && (want >> 24) == 0) continue;   // keyed texels: alpha only
                differing += want != got;
            }
        EXPECT_EQ(differing, 0);
        ++compared;
        SDL_FreeSurface(decoded);
        SDL_FreeSurface(expected);
        SDL_FreeSurface(loaded);
    }
    EXPECT_GE(compared, 10);
}

}  // namespace
