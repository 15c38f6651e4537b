// SPDX-License-Identifier: Zlib
// display_test.cpp - the present: the 1920x1080 back buffer scaled into windows of other
// shapes with black bars, read back from the window's own image (the software renderer's, which
// still holds the picture after the present); windows a whole multiple of the picture showing
// each pixel as a block; a window that changes size while the game runs; and when a presented
// picture reaches the display.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"
#include "tests/support/read_back.h"

namespace {

struct WindowCase {
    const char* name;
    int width;
    int height;
    SDL_Rect picture;                           // where the whole picture must land
};
void PrintTo(const WindowCase& window, std::ostream* out) { *out << window.name; }

class DrawnPresent : public testing::TestWithParam<WindowCase> {};

// What the window shows, as 0xRRGGBB a pixel, row by row: read back from the renderer where it
// draws into the window, else from the window's image, which present fills itself.
static std::vector<Uint32> ShownPicture(int width, int height) {
    std::vector<Uint32> pixels = ReadWindow(width, height);
    for (Uint32& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

static Uint32 PixelAt(int x, int y) { return PictureAt(x, y) & 0xFFFFFF; }

TEST_P(DrawnPresent, ShowsTheWholePictureWithBars) {
    const WindowCase& window = GetParam();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    PlatformSetWindowTitle("present");
    PlatformSetWindowed(true);
    PlatformSetWindowSize(window.width, window.height);
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    PlatformSetBackgroundColour(255, 255, 255, 0);
    PlatformClear();
    PlatformPresent();

    std::vector<Uint32> shown = ShownPicture(window.width, window.height);
    ASSERT_FALSE(shown.empty());
    auto ImagePixel = [&](int x, int y) { return shown[static_cast<size_t>(y) * window.width + x]; };
    const SDL_Rect& picture = window.picture;
    const int inside[][2] = {{picture.x, picture.y}, {picture.x + picture.w - 1, picture.y + picture.h - 1},
                             {window.width / 2, window.height / 2}};
    for (const auto& point : inside) EXPECT_EQ(ImagePixel(point[0], point[1]), 0xFFFFFFu) << point[0] << "," << point[1];
    if (picture.y > 0) {
        EXPECT_EQ(ImagePixel(window.width / 2, picture.y - 1), 0u);
        EXPECT_EQ(ImagePixel(window.width / 2, picture.y + picture.h), 0u);
    }
    if (picture.x > 0) {
        EXPECT_EQ(ImagePixel(picture.x - 1, window.height / 2), 0u);
        EXPECT_EQ(ImagePixel(picture.x + picture.w, window.height / 2), 0u);
    }
    PlatformEnd();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DrawnPresent,
    testing::Values(WindowCase{"OneToOne", 1920, 1080, {0, 0, 1920, 1080}},
                    WindowCase{"TallerBarsAboveAndBelow", 960, 720, {0, 90, 960, 540}},
                    WindowCase{"WiderBarsLeftAndRight", 1280, 540, {160, 0, 960, 540}},
                    WindowCase{"SameShapeSmaller", 960, 540, {0, 0, 960, 540}},
                    WindowCase{"SameShape1280x720", 1280, 720, {0, 0, 1280, 720}},
                    WindowCase{"Odd1366x768", 1366, 768, {0, 0, 1365, 768}},
                    WindowCase{"LargerNotAMultiple", 2560, 1600, {0, 80, 2560, 1440}}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

struct BlockCase {
    const char* name;
    int width;
    int height;
    int factor;                                 // each back-buffer pixel as factor x factor
    int left;                                   // where the picture starts in the window
    int top;
};
void PrintTo(const BlockCase& window, std::ostream* out) { *out << window.name; }

class DrawnWholeMultiple : public testing::TestWithParam<BlockCase> {};

// A colour of its own for every back-buffer pixel, so a block out of place shows.
static Uint32 PatternColour(int x, int y) { return static_cast<Uint32>(x) | static_cast<Uint32>(y) << 11; }

// Every back-buffer pixel reaches the window's image as a block of its own colour, at its own
// place, with black bars where the window is not the picture's shape.
TEST_P(DrawnWholeMultiple, EachPixelAsABlock) {
    const BlockCase& window = GetParam();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    PlatformSetWindowTitle("blocks");
    PlatformSetWindowed(true);
    PlatformSetWindowSize(window.width, window.height);
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    SDL_Surface* drawable = SoftwareBackBufferSurface();
    if (drawable != nullptr) {                  // the software renderer's: the picture, not the window
        EXPECT_EQ(drawable->w, 1920);
        EXPECT_EQ(drawable->h, 1080);
    }

    SDL_Texture* pattern = SDL_CreateTexture(platformRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1920, 1080);
    ASSERT_NE(pattern, nullptr);
    std::vector<Uint32> texels(1920 * 1080);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) texels[y * 1920 + x] = 0xFF000000u | PatternColour(x, y);
    SDL_UpdateTexture(pattern, nullptr, texels.data(), 1920 * 4);
    SDL_SetTextureBlendMode(pattern, SDL_BLENDMODE_NONE);
    PlatformClear();
    SDL_RenderCopy(platformRenderer, pattern, nullptr, nullptr);
    PlatformPresent();

    std::vector<Uint32> shown = ShownPicture(window.width, window.height);
    ASSERT_FALSE(shown.empty());
    int wrong = 0;
    std::string first;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            int sourceX = x - window.left, sourceY = y - window.top;
            bool inPicture = sourceX >= 0 && sourceY >= 0 && sourceX < 1920 * window.factor && sourceY < 1080 * window.factor;
            Uint32 wanted = inPicture ? PatternColour(sourceX / window.factor, sourceY / window.factor) : 0;
            if (shown[static_cast<size_t>(y) * window.width + x] == wanted) continue;
            if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong pixel at " << first;
    SDL_DestroyTexture(pattern);
    PlatformEnd();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DrawnWholeMultiple,
    testing::Values(BlockCase{"Double3840x2160", 3840, 2160, 2, 0, 0},
                    BlockCase{"DoubleBarsAboveAndBelow", 3840, 2400, 2, 0, 120},
                    BlockCase{"DoubleBarsOddLeft", 3843, 2160, 2, 1, 0},
                    BlockCase{"Triple5760x3240", 5760, 3240, 3, 0, 0}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// A window of 1920x1080 that the window manager later makes 960x720: from the next frame on the
// picture is scaled into it with bars above and below, whether it was drawn straight into the
// window's image before or not.
TEST(DrawnPresentAfterResize, ScalesIntoTheNewSize) {
    PlatformSetWindowTitle("resized");
    PlatformSetWindowed(true);
    PlatformSetWindowSize(1920, 1080);
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    PlatformSetBackgroundColour(255, 255, 255, 0);
    PlatformClear();
    PlatformPresent();
    SDL_SetWindowSize(platformWindow, 960, 720);
    ASSERT_EQ(PlatformPumpMessages(), 0);
    PlatformClear();
    PlatformPresent();

    SDL_SetRenderTarget(platformRenderer, nullptr);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(platformRenderer, &width, &height);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 720);
    EXPECT_EQ(PixelAt(480, 45), 0u);              // the bar above
    EXPECT_EQ(PixelAt(480, 360), 0xFFFFFFu);      // the picture
    EXPECT_EQ(PixelAt(480, 674), 0u);             // the bar below
    PlatformEnd();
}

// The offscreen video driver writes each picture it is handed to a BMP file in the working
// directory (SDL_VIDEO_OFFSCREEN_SAVE_FRAMES); the software renderer hands pictures over through it.
class DrawnShownPictures : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(std::getenv("SDL_RENDER_DRIVER") ? std::getenv("SDL_RENDER_DRIVER") : "") != "software")
            GTEST_SKIP() << "GL renderers show their pictures without the driver's frame files";
        scratch = std::filesystem::temp_directory_path() / ("shown-" + std::to_string(getpid()));
        std::filesystem::create_directories(scratch);
        home = std::filesystem::current_path();
        std::filesystem::current_path(scratch);
        setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
        if (scratch.empty()) return;
        std::filesystem::current_path(home);
        std::filesystem::remove_all(scratch);
    }
    int Shown() const {
        int count = 0;
        for (const auto& file : std::filesystem::directory_iterator(scratch)) count += file.path().extension() == ".bmp";
        return count;
    }
    // The colour of the middle of the last picture shown.
    Uint32 LastShownColour() const {
        std::filesystem::path last;
        for (const auto& file : std::filesystem::directory_iterator(scratch))
            if (file.path().extension() == ".bmp" && file.path() > last) last = file.path();
        SDL_Surface* picture = SDL_LoadBMP(last.c_str());
        if (picture == nullptr) return 0xDEADBEEF;
        Uint32 pixel = 0;
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
        if (converted != nullptr) {
            pixel = static_cast<const Uint32*>(converted->pixels)[converted->h / 2 * (converted->pitch / 4) + converted->w / 2];
            SDL_FreeSurface(converted);
        }
        SDL_FreeSurface(picture);
        return pixel & 0xFFFFFF;
    }
    void Draw(int red, int green, int blue) {
        PlatformSetBackgroundColour(red, green, blue, 0);
        PlatformClear();
        PlatformPresent();
    }
    std::filesystem::path scratch, home;

    void StartAndCheckEachShownWhenPresented();
};

// The window starts black; every picture is shown when it is presented, and a wait or the next
// frame's clear shows nothing more.
TEST_F(DrawnShownPictures, EachWhenPresented) { StartAndCheckEachShownWhenPresented(); }

// The same where present puts the picture into the window's image itself, as 2x2 blocks.
TEST_F(DrawnShownPictures, EachWhenPresentedInAWindowTwiceTheSize) {
    PlatformSetWindowed(true);
    PlatformSetWindowSize(3840, 2160);
    StartAndCheckEachShownWhenPresented();
}

void DrawnShownPictures::StartAndCheckEachShownWhenPresented() {
    PlatformSetWindowTitle("shown");
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    ASSERT_EQ(Shown(), 1);
    EXPECT_EQ(LastShownColour(), 0x000000u);

    Draw(255, 255, 255);
    ASSERT_EQ(Shown(), 2);
    EXPECT_EQ(LastShownColour(), 0xFFFFFFu);

    Draw(255, 0, 0);
    ASSERT_EQ(Shown(), 3);
    EXPECT_EQ(LastShownColour(), 0xFF0000u);
    PlatformWait(2);
    PlatformWait(0);
    EXPECT_EQ(Shown(), 3) << "a wait showed a picture";

    Draw(0, 0, 255);
    ASSERT_EQ(Shown(), 4);
    EXPECT_EQ(LastShownColour(), 0x0000FFu);
    ASSERT_EQ(PlatformPumpMessages(), 0);
    PlatformSetBackgroundColour(128, 128, 128, 0);
    PlatformClear();
    EXPECT_EQ(Shown(), 4) << "a clear showed a picture";
    PlatformPresent();
    ASSERT_EQ(Shown(), 5);
    EXPECT_EQ(LastShownColour(), 0x808080u);
    PlatformEnd();
}

}  // namespace
