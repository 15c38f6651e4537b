// display_test.cpp - the present: the 1920x1080 back buffer scaled into windows of other
// shapes with black bars, read back from a real SDL renderer (the software one, whose window
// surface still holds the picture after the present).
#include <gtest/gtest.h>
#include <SDL.h>
#include <ostream>
#include "platform/platform.h"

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
