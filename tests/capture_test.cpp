// SPDX-License-Identifier: Zlib
// F9 capture: the unpadded file names, a real capture of the offscreen back buffer read back as
// a BMP, and the cases where no file can be written. Each case runs in a fresh directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"
#include "platform/internal.h"
#include "tests/support/read_back.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

TEST(CaptureFileName, UnpaddedNumbers) {
    struct Case { DateTime when; const char* name; } cases[] = {
        {{2024, 3, 5, 9, 7, 2}, "capture\\202435_972.bmp"},
        {{2024, 12, 31, 23, 59, 59}, "capture\\20241231_235959.bmp"},
        {{2000, 1, 1, 0, 0, 0}, "capture\\200011_000.bmp"},
        {{2024, 1, 11, 1, 11, 5}, "capture\\2024111_1115.bmp"},
        {{2024, 11, 1, 11, 1, 5}, "capture\\2024111_1115.bmp"},   // 11 Jan and 1 Nov, 1:11:05 and 11:01:05
    };
    for (const Case& c : cases) EXPECT_EQ(CaptureFileName(c.when), c.name) << c.name;
}

TEST(CaptureClock, LocalDateAndTimeInRange) {
    DateTime now = {};
    ASSERT_EQ(PlatformGetDateTime(&now), 0);
    EXPECT_GE(now.year, 2024);
    EXPECT_LE(now.year, 9999);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12) << now.month;
    EXPECT_TRUE(now.day >= 1 && now.day <= 31) << now.day;
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23 && now.minute >= 0 && now.minute <= 59 && now.second >= 0 &&
                now.second <= 60);
}

static int FixedMoment(DateTime* out) {
    *out = {2024, 3, 5, 9, 7, 2};
    return 0;
}

// A fresh working directory for the case, removed afterwards; the kit runs on the offscreen driver.
class CaptureInScratch : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = MakeScratchDirectory("capture");
        ASSERT_FALSE(scratch.empty());
        original = fs::current_path();
        fs::current_path(scratch);
        captureDateTimeQuery = FixedMoment;
        PlatformSetWindowed(true);
        PlatformSetWindowSize(480, 270);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        InitializeEffects();
        PlatformSetBackgroundColour(128, 128, 128, 0);
        PlatformClear();
    }
    void TearDown() override {
        ShutdownEffects();
        PlatformEnd();
        fs::current_path(original);
        std::error_code ignored;
        fs::permissions(scratch / "capture", fs::perms::owner_all, ignored);
        fs::remove_all(scratch, ignored);
    }
    // Names of everything under dir, as found on disk.
    static std::vector<std::string> Listing(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path scratch;
    fs::path original;
};

static void Fill(int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect area = {x, y, w, h};
    SDL_SetRenderDrawBlendMode(platformRenderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(platformRenderer, r, g, b, 255);
    SDL_RenderFillRect(platformRenderer, &area);
}

static uint32_t Little(const std::vector<unsigned char>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

// The pixel at (x, y), counted from the top-left, of a bottom-up 24-bit BMP, as 0xRRGGBB.
static uint32_t BmpPixel(const std::vector<unsigned char>& bmp, int x, int y) {
    constexpr int width = 1920, height = 1080;
    size_t at = 54 + static_cast<size_t>(height - 1 - y) * width * 3 + static_cast<size_t>(x) * 3;
    return (uint32_t{bmp[at + 2]} << 16) | (uint32_t{bmp[at + 1]} << 8) | bmp[at];
}

static std::vector<unsigned char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The cases that read the picture back run once per renderer.
using DrawnCapture = CaptureInScratch;

TEST_F(DrawnCapture, SavesTheFinishedFrameAsA24BitBmp) {
    Fill(0, 0, 100, 50, 255, 0, 0);          // top-left: red
    Fill(1820, 1030, 100, 50, 0, 0, 255);    // bottom-right: blue
    Fill(900, 500, 50, 60, 10, 200, 30);
    ASSERT_NE(PlayEffect(BRISK_SOURCE_DIR "/data/effects/smash.json", {400, 700}), -1);
    UpdateEffects();                         // the burst goes over the scene, as in a frame

    CaptureScreen();

    ASSERT_EQ(Listing(scratch), std::vector<std::string>{"capture"});
    ASSERT_EQ(Listing(scratch / "capture"), std::vector<std::string>{"202435_972.bmp"});
    std::vector<unsigned char> bmp = ReadAll(scratch / "capture" / "202435_972.bmp");
    constexpr uint32_t pixelBytes = 1920 * 3 * 1080;
    ASSERT_EQ(bmp.size(), 54 + pixelBytes);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Little(bmp, 2, 4), 54 + pixelBytes);
    EXPECT_EQ(Little(bmp, 10, 4), 54u);      // pixels start right after the headers
    EXPECT_EQ(Little(bmp, 14, 4), 40u);
    EXPECT_EQ(Little(bmp, 18, 4), 1920u);
    EXPECT_EQ(Little(bmp, 22, 4), 1080u);    // positive: bottom-up rows
    EXPECT_EQ(Little(bmp, 26, 2), 1u);
    EXPECT_EQ(Little(bmp, 28, 2), 24u);
    EXPECT_EQ(Little(bmp, 30, 4), 0u);       // uncompressed

    EXPECT_EQ(BmpPixel(bmp, 0, 0), 0xFF0000u);
    EXPECT_EQ(BmpPixel(bmp, 99, 49), 0xFF0000u);
    EXPECT_EQ(BmpPixel(bmp, 100, 0), 0x808080u);
    EXPECT_EQ(BmpPixel(bmp, 1919, 1079), 0x0000FFu);
    EXPECT_EQ(BmpPixel(bmp, 920, 530), 0x0AC81Eu);

    // Every pixel matches the back buffer, the burst's among them.
    std::vector<uint32_t> screen = ReadPicture();
    int mismatches = 0, burstPixels = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            uint32_t pixel = BmpPixel(bmp, x, y);
            mismatches += pixel != (screen[y * 1920 + x] & 0xFFFFFFu);
            bool nearBurst = std::abs(x - 400) < 40 && std::abs(y - 700) < 40;
            burstPixels += nearBurst && pixel != 0x808080u;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(burstPixels, 20) << "the effect burst is in the capture";

    // A second capture in the same second replaces the first, whole.
    PlatformSetBackgroundColour(0, 0, 0, 0);
    PlatformClear();
    CaptureScreen();
    EXPECT_EQ(Listing(scratch / "capture"), std::vector<std::string>{"202435_972.bmp"});
    bmp = ReadAll(scratch / "capture" / "202435_972.bmp");
    ASSERT_EQ(bmp.size(), 54 + pixelBytes);
    EXPECT_EQ(BmpPixel(bmp, 0, 0), 0u);
    EXPECT_EQ(BmpPixel(bmp, 1919, 1079), 0u);
}

// A rectangle whose rows need padding, saved after a full capture left other bytes behind.
TEST_F(DrawnCapture, PartialRectanglePadsRowsWithZeros) {
    PlatformSetBackgroundColour(255, 255, 255, 0);
    PlatformClear();
    ASSERT_EQ(PlatformSaveScreenBmp(0, 0, 1920, 1080, "full.bmp"), 0);
    Fill(10, 20, 5, 1, 200, 0, 0);           // top row red, the others white
    ASSERT_EQ(PlatformSaveScreenBmp(10, 20, 15, 23, "part\\small.bmp"), -1) << "no directory part/";
    ASSERT_EQ(PlatformSaveScreenBmp(10, 20, 15, 23, "small.bmp"), 0);
    std::vector<unsigned char> bmp = ReadAll(scratch / "small.bmp");
    constexpr size_t rowBytes = 16;          // 5 pixels of 3 bytes, padded to 4
    ASSERT_EQ(bmp.size(), 54 + 3 * rowBytes);
    EXPECT_EQ(Little(bmp, 18, 4), 5u);
    EXPECT_EQ(Little(bmp, 22, 4), 3u);
    for (size_t row = 0; row < 3; ++row) {
        const unsigned char* bytes = &bmp[54 + row * rowBytes];
        EXPECT_EQ(bytes[15], 0) << "padding of stored row " << row;
        bool top = row == 2;                 // stored last
        EXPECT_EQ(bytes[12], top ? 0 : 255);  // blue of the fifth pixel
        EXPECT_EQ(bytes[14], top ? 200 : 255);
    }
    EXPECT_EQ(PlatformSaveScreenBmp(1920, 0, 2000, 10, "outside.bmp"), -1);
    EXPECT_FALSE(fs::exists(scratch / "outside.bmp"));
}

TEST_F(CaptureInScratch, NamedByTheLocalClock) {
    captureDateTimeQuery = PlatformGetDateTime;
    DateTime before = {}, after = {};
    PlatformGetDateTime(&before);
    CaptureScreen();
    PlatformGetDateTime(&after);
    std::vector<std::string> files = Listing(scratch / "capture");
    ASSERT_EQ(files.size(), 1u);
    std::string written = "capture\\" + files[0];
    EXPECT_TRUE(written == CaptureFileName(before) || written == CaptureFileName(after)) << written;
}

// Where no directory can hold the file: nothing is written, nothing crashes, the game goes on.
TEST_F(CaptureInScratch, BlockedDirectoryWritesNothing) {
    {
        std::ofstream(scratch / "capture") << "not a directory";
    }
    CaptureScreen();
    CaptureScreen();
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{"capture"});
    EXPECT_TRUE(fs::is_regular_file(scratch / "capture"));
    EXPECT_EQ(ReadAll(scratch / "capture").size(), std::string("not a directory").size());
}

TEST_F(CaptureInScratch, UnwritableDirectoryWritesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    fs::create_directory(scratch / "capture");
    fs::permissions(scratch / "capture", fs::perms::owner_read | fs::perms::owner_exec);
    CaptureScreen();
    EXPECT_TRUE(Listing(scratch / "capture").empty());
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{"capture"});
}

}  // namespace
