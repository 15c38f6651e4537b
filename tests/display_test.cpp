// SPDX-License-Identifier: Zlib
// display_test.cpp - the present: the 1920x1080 back buffer scaled into windows of other
// shapes with black bars, read back from a real SDL renderer (the software one, whose window
// surface still holds the picture after the present); a window that changes size while the game
// runs; and when a presented picture reaches the display.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include "platform/platform.h"
#include "platform/internal.h"

struct WindowCase {
    const char* name;
    int width;
    int height;
    SDL_Rect picture;                           // where the whole picture must land
};
void PrintTo(const WindowCase& window, std::ostream* out) { *out << window.name; }

class Present : public testing::TestWithParam<WindowCase> {};

static Uint32 PixelAt(SDL_Renderer* renderer, int x, int y) {
    SDL_Rect one = {x, y, 1, 1};
    Uint32 pixel = 0;
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel);
    return pixel & 0xFFFFFF;
}

TEST_P(Present, ShowsTheWholePictureWithBars) {
    const WindowCase& window = GetParam();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    PlatformSetWindowTitle("present");
    PlatformSetWindowed(true);
    PlatformSetWindowSize(window.width, window.height);
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    PlatformSetBackgroundColour(255, 255, 255, 0);
    PlatformClear();
    PlatformPresent();

    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
    ASSERT_NE(renderer, nullptr);
    SDL_Texture* backBuffer = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, nullptr);
    const SDL_Rect& picture = window.picture;
    const int inside[][2] = {{picture.x, picture.y}, {picture.x + picture.w - 1, picture.y + picture.h - 1},
                             {window.width / 2, window.height / 2}};
    for (const auto& point : inside) EXPECT_EQ(PixelAt(renderer, point[0], point[1]), 0xFFFFFFu) << point[0] << "," << point[1];
    if (picture.y > 0) {
        EXPECT_EQ(PixelAt(renderer, window.width / 2, picture.y - 1), 0u);
        EXPECT_EQ(PixelAt(renderer, window.width / 2, picture.y + picture.h), 0u);
    }
    if (picture.x > 0) {
        EXPECT_EQ(PixelAt(renderer, picture.x - 1, window.height / 2), 0u);
        EXPECT_EQ(PixelAt(renderer, picture.x + picture.w, window.height / 2), 0u);
    }
    SDL_SetRenderTarget(renderer, backBuffer);
    PlatformEnd();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Present,
    testing::Values(WindowCase{"OneToOne", 1920, 1080, {0, 0, 1920, 1080}},
                    WindowCase{"TallerBarsAboveAndBelow", 960, 720, {0, 90, 960, 540}},
                    WindowCase{"WiderBarsLeftAndRight", 1280, 540, {160, 0, 960, 540}},
                    WindowCase{"SameShapeSmaller", 960, 540, {0, 0, 960, 540}}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// A window of 1920x1080 that the window manager later makes 960x720: from the next frame on the
// picture is scaled into it with bars above and below, whether it was drawn straight into the
// window's image before or not.
TEST(PresentAfterResize, ScalesIntoTheNewSize) {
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
    EXPECT_EQ(PixelAt(platformRenderer, 480, 45), 0u);              // the bar above
    EXPECT_EQ(PixelAt(platformRenderer, 480, 360), 0xFFFFFFu);      // the picture
    EXPECT_EQ(PixelAt(platformRenderer, 480, 674), 0u);             // the bar below
    PlatformEnd();
}

// The offscreen video driver writes each picture it is handed to a BMP file in the working
// directory (SDL_VIDEO_OFFSCREEN_SAVE_FRAMES); the software renderer hands pictures over through it.
class ShownPictures : public testing::Test {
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
};

// The window starts black; the first picture is shown at once; every later one when the wait
// after its present ends, or as the next picture begins (its clear) when the frame got no wait.
TEST_F(ShownPictures, EachWhenItsWaitEnds) {
    PlatformSetWindowTitle("shown");
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    ASSERT_EQ(Shown(), 1);
    EXPECT_EQ(LastShownColour(), 0x000000u);

    Draw(255, 255, 255);
    ASSERT_EQ(Shown(), 2);
    EXPECT_EQ(LastShownColour(), 0xFFFFFFu);

    Draw(255, 0, 0);
    EXPECT_EQ(Shown(), 2) << "shown before its slot";
    PlatformWait(2);
    ASSERT_EQ(Shown(), 3);
    EXPECT_EQ(LastShownColour(), 0xFF0000u);

    Draw(0, 0, 255);
    EXPECT_EQ(Shown(), 3);
    PlatformWait(0);                                    // no time left in the slot
    ASSERT_EQ(Shown(), 4);
    EXPECT_EQ(LastShownColour(), 0x0000FFu);

    Draw(0, 255, 0);
    ASSERT_EQ(PlatformPumpMessages(), 0);               // the next frame begins without a wait
    EXPECT_EQ(Shown(), 4);
    PlatformSetBackgroundColour(128, 128, 128, 0);
    PlatformClear();                                    // ... and its picture with a clear
    ASSERT_EQ(Shown(), 5);
    EXPECT_EQ(LastShownColour(), 0x00FF00u);
    PlatformEnd();
}
