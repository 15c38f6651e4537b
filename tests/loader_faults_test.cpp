// SPDX-License-Identifier: Zlib
// loader_faults_test.cpp - the decoders at their limits, without a window: what image headers
// state is checked against the 64-megapixel cap before decoding (every accepted format), a WAV's
// chunks against the file that holds them and its samples against the decoded-length cap; a
// decode gives up once the game is ending; the file calls open regular files only, never
// blocking. The inputs are the fuzz targets' seeds, so both suites keep the same cases.
#include <gtest/gtest.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "platform/internal.h"
#include "platform/platform.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

const fs::path seeds = fs::path(BRISK_SOURCE_DIR) / "tests/fuzz";

std::vector<Uint8> ReadSeed(const std::string& name) {
    std::ifstream in(seeds / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ImageCase {
    const char* seed;
    int width, height;                          // 0 when it is to be refused
    const char* why;                            // in the failure when refused
};

// One small file of every accepted format is prepared at its own size; every file stating more
// than the cap is refused before a reader allocates (the JPEG alone would cost 2 GB and a minute).
TEST(StatedImageSizes, EveryFormatIsCheckedBeforeDecoding) {
    const ImageCase cases[] = {
        {"small.jpg", 8, 6, ""},
        {"progressive.jpg", 8, 6, ""},
        {"grey.jpg", 8, 6, ""},
        {"lossy.webp", 8, 6, ""},
        {"lossless.webp", 8, 6, ""},
        {"small.gif", 8, 6, ""},
        {"small24.bmp", 8, 6, ""},
        {"small32.bmp", 8, 6, ""},
        {"paletted8.bmp", 8, 6, ""},
        {"os2_header.bmp", 5, 3, ""},
        {"small.qoi", 3, 2, ""},
        {"game_ball.png", 0, 0, nullptr},       // any size: PNG goes through libpng
        {"jpeg_states_30000x24000.jpg", 0, 0, "more than 64 megapixels"},
        {"webp_states_16383x16383.webp", 0, 0, "more than 64 megapixels"},
        {"qoi_sides_overflow.qoi", 0, 0, "more than 64 megapixels"},
        {"gif_frame_beyond_screen.gif", 0, 0, "more than 64 megapixels"},
        {"huge_dimensions.png", 0, 0, "more than 64 megapixels"},
        {"bmp_huge_header.bmp", 0, 0, ""},
    };
    for (const ImageCase& c : cases) {
        std::vector<Uint8> bytes = ReadSeed(std::string("image_decode_fuzz_seeds/") + c.seed);
        ASSERT_FALSE(bytes.empty()) << c.seed;
        PreparedImage prepared;
        bool ok = PrepareImage(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), &prepared, decodesStopping);
        bool expected = c.width > 0 || c.why == nullptr;
        EXPECT_EQ(ok, expected) << c.seed << ": " << prepared.failure;
        if (ok && c.width > 0) {
            EXPECT_EQ(prepared.pixels->w, c.width) << c.seed;
            EXPECT_EQ(prepared.pixels->h, c.height) << c.seed;
        }
        if (!ok && c.why != nullptr) {
            EXPECT_NE(prepared.failure.find(c.why), std::string::npos) << c.seed << ": " << prepared.failure;
        }
        if (ok) SDL_FreeSurface(prepared.pixels);
    }
}

// The cap takes each side alone as well as their product: no product can overflow.
TEST(StatedImageSizes, CapHoldsAtTheEdgesOfEveryWidth) {
    struct Case { int64_t width, height; bool within; } cases[] = {
        {8192, 8192, true}, {8192, 8193, false}, {imagePixelLimit, 1, true}, {imagePixelLimit + 1, 1, false},
        {0x89000008, 0xFF123406, false}, {INT64_MAX, 1, false}, {1, INT64_MAX, false},
        {0xFFFFFFFF, 0xFFFFFFFF, false}, {-1, 5, false}, {0, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(WithinPixelLimit(c.width, c.height), c.within) << c.width << "x" << c.height;
}

struct SoundCase {
    const char* seed;
    bool mp3;
    int frequency, channels;                    // 0 when it is to be refused
    const char* why;
};

// Every WAV variant SDL reads is decoded; chunks stating more than the file holds are refused
// before SDL allocates what they state.
TEST(SoundBounds, WavChunksMustFitTheFile) {
    const SoundCase cases[] = {
        {"pcm16_mono.wav", false, 8000, 1, ""},
        {"pcm16_stereo_44k.wav", false, 44100, 2, ""},
        {"pcm8_mono.wav", false, 11025, 1, ""},
        {"pcm24_mono.wav", false, 8000, 1, ""},
        {"float32_mono.wav", false, 22050, 1, ""},
        {"mulaw_mono.wav", false, 8000, 1, ""},
        {"alaw_mono.wav", false, 8000, 1, ""},
        {"ima_adpcm_mono.wav", false, 8000, 1, ""},
        {"ms_adpcm_mono.wav", false, 8000, 1, ""},
        {"extensible_pcm16.wav", false, 8000, 1, ""},
        {"tone.mp3", true, 22050, 0, ""},
        {"tone_id3v2_front.mp3", true, 22050, 0, ""},
        {"mulaw_states_huge_data.wav", false, 0, 0, "the file holds"},
        {"fmt_states_huge_length.wav", false, 0, 0, "the file holds"},
    };
    for (const SoundCase& c : cases) {
        std::vector<Uint8> bytes = ReadSeed(std::string("sound_decode_fuzz_seeds/") + c.seed);
        PreparedSound sound;
        bool ok = DecodeSoundBytes(bytes.data(), bytes.size(), c.mp3, &sound, decodesStopping);
        EXPECT_EQ(ok, c.frequency > 0) << c.seed << ": " << sound.failure;
        if (ok) {
            EXPECT_EQ(sound.frequency, c.frequency) << c.seed;
            if (c.channels > 0) {
                EXPECT_EQ(sound.channels, c.channels) << c.seed;
            }
            EXPECT_TRUE(ConvertSound(&sound, 44100, AUDIO_S16SYS, 2, decodesStopping)) << c.seed << ": " << sound.failure;
            SDL_free(sound.samples);
        } else {
            EXPECT_NE(sound.failure.find(c.why), std::string::npos) << c.seed << ": " << sound.failure;
        }
    }
}

// A µ-law WAV whose data is all there but would widen past the cap (129 MiB to 258 MiB).
TEST(SoundBounds, WavDecodingPastTheCapIsRefused) {
    const size_t dataBytes = soundDecodedLimit / 2 + (1 << 20);
    std::vector<Uint8> header = ReadSeed("sound_decode_fuzz_seeds/mulaw_mono.wav");
    const size_t dataAt = header.size() - 400;  // the seed's 400 samples follow its data header
    Uint8* file = static_cast<Uint8*>(std::calloc(dataAt + dataBytes, 1));   // untouched pages cost nothing
    ASSERT_NE(file, nullptr);
    std::copy(header.begin(), header.begin() + static_cast<long>(dataAt), file);
    for (int k = 0; k < 4; ++k) file[dataAt - 4 + k] = static_cast<Uint8>(dataBytes >> (8 * k));
    std::string why;
    EXPECT_FALSE(WavFitsItsFile(file, dataAt + dataBytes, &why));
    EXPECT_NE(why.find("decodes to more than 256 MiB"), std::string::npos) << why;
    for (int k = 0; k < 4; ++k) file[dataAt - 4 + k] = static_cast<Uint8>((dataBytes / 4) >> (8 * k));
    EXPECT_TRUE(WavFitsItsFile(file, dataAt + dataBytes, &why)) << "a quarter of it fits";
    std::free(file);
}

// In a scratch directory: files of every kind the loaders may meet.
class LoaderFiles : public testing::Test {
protected:
    void SetUp() override {
        scratch = MakeScratchDirectory("loader");
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    fs::path scratch;
};

// Once its stop flag is set, a decode stops at its next check instead of running to the end; the
// same files decode again with a flag that is not. The image is big enough to be decoded in many pieces.
TEST_F(LoaderFiles, DecodesGiveUpWhileTheGameEnds) {
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 2048, 2048, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(big, nullptr);
    for (int y = 0; y < big->h; ++y)
        for (int x = 0; x < big->pitch; ++x) static_cast<Uint8*>(big->pixels)[y * big->pitch + x] = static_cast<Uint8>(x ^ y);
    ASSERT_EQ(IMG_SavePNG(big, (scratch / "big.png").string().c_str()), 0) << IMG_GetError();
    ASSERT_EQ(IMG_SaveJPG(big, (scratch / "big.jpg").string().c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(big);
    fs::copy_file(seeds / "sound_decode_fuzz_seeds/tone.mp3", scratch / "tone.mp3");
    fs::copy_file(seeds / "sound_decode_fuzz_seeds/pcm16_mono.wav", scratch / "tone.wav");

    for (bool ending : {true, false}) {
        std::atomic<bool> stop{ending};
        for (const char* image : {"big.png", "big.jpg"}) {
            PreparedImage prepared;
            bool ok = PrepareImageFile((scratch / image).string(), &prepared, stop);
            EXPECT_EQ(ok, !ending) << image << ": " << prepared.failure;
            if (ending) {
                EXPECT_EQ(prepared.failure, "the game is ending") << image;
            }
            if (ok) SDL_FreeSurface(prepared.pixels);
        }
        PreparedSound sound;
        bool ok = DecodeSoundFile((scratch / "tone.mp3").string(), &sound, stop);
        EXPECT_EQ(ok, !ending) << sound.failure;
        if (ok) SDL_free(sound.samples);
        ASSERT_TRUE(DecodeSoundFile((scratch / "tone.wav").string(), &sound, decodesStopping)) << sound.failure;
        EXPECT_EQ(ConvertSound(&sound, 44100, AUDIO_S16SYS, 2, stop), !ending) << sound.failure;
        if (!ending) SDL_free(sound.samples);
    }
}

// The effect runtime's file calls and the decoders refuse what is not a regular file, at once.
TEST_F(LoaderFiles, OnlyRegularFilesAreOpenedAndNothingBlocks) {
    ASSERT_EQ(mkfifo((scratch / "fifo").string().c_str(), 0600), 0);
    fs::create_directory(scratch / "directory");
    std::ofstream(scratch / "regular") << "twelve bytes";
    struct Case { const char* name; bool regular; } cases[] = {{"fifo", false}, {"directory", false}, {"regular", true}};
    for (const Case& c : cases) {
        std::string path = (scratch / c.name).string();
        int file = PlatformOpenFile(path.c_str(), 0);
        EXPECT_EQ(file != 0, c.regular) << c.name;
        if (file != 0) {
            char bytes[32];
            EXPECT_EQ(PlatformReadFile(file, bytes, sizeof bytes), 12);
            PlatformCloseFile(file);
        }
        EXPECT_EQ(PlatformFileSize(path.c_str()), c.regular ? 12 : -1) << c.name;
        std::string why;
        int fd = OpenRegularFile(path, &why);
        EXPECT_EQ(fd >= 0, c.regular) << c.name;
        if (fd >= 0) close(fd);
        PreparedImage image;
        EXPECT_FALSE(PrepareImageFile(path, &image, decodesStopping)) << "twelve bytes of text are no image";
        if (!c.regular) {
            EXPECT_TRUE(image.failure == "not a regular file" || image.failure == "a directory, not a file")
                << c.name << ": " << image.failure;
        }
    }
}

}  // namespace
