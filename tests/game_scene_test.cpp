// SPDX-License-Identifier: Zlib
// game_scene_test.cpp - the scenes' own rules: the scrolling layers' wrap, the score's ceiling,
// what the Charge scene draws when its countdown lands on 0, and the score screen's digits,
// rendered through the real kit on the headless display and read back pixel by pixel.
#include <gtest/gtest.h>
#include <SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "game/game.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "tests/support/read_back.h"
#include "tests/support/scratch.h"

namespace {

// A scrolling layer copy, the scene that moves it and how far it moves per update.
struct WrapCase {
    const char* name;
    Vector2* layer;
    bool breakScene;
    float step;                         // with scrollSpeed 1.5: 1.5 for the near layers, 1 for the sky
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class LayerWrap : public testing::TestWithParam<WrapCase> {};

// A copy that lands exactly on -1920 stays there; the next update takes it past and wraps it.
TEST_P(LayerWrap, WrapsOnlyPastMinus1920) {
    const WrapCase& c = GetParam();
    scrollSpeed = 1.5f;
    const float y = c.layer->y;
    c.layer->x = -1920.0f + c.step;
    const auto update = c.breakScene ? UpdateBreak : UpdateCharge;

    update();
    EXPECT_EQ(c.layer->x, -1920.0f);
    update();
    EXPECT_EQ(c.layer->x, -1920.0f - c.step + 3840.0f);
    EXPECT_EQ(c.layer->y, y);
    update();
    EXPECT_EQ(c.layer->x, -1920.0f - 2 * c.step + 3840.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, LayerWrap,
    testing::Values(WrapCase{"ChargeSkyA", &chargeSkyPositions[0], false, 1.0f},
                    WrapCase{"ChargeSkyB", &chargeSkyPositions[1], false, 1.0f},
                    WrapCase{"ChargeFieldA", &chargeFieldPositions[0], false, 1.5f},
                    WrapCase{"ChargeFieldB", &chargeFieldPositions[1], false, 1.5f},
                    WrapCase{"RockA", &rockPositions[0], false, 1.5f},
                    WrapCase{"RockB", &rockPositions[1], false, 1.5f},
                    WrapCase{"TreeA", &treePositions[0], false, 1.5f},
                    WrapCase{"TreeB", &treePositions[1], false, 1.5f},
                    WrapCase{"BreakSkyA", &breakSkyPositions[0], true, 1.0f},
                    WrapCase{"BreakSkyB", &breakSkyPositions[1], true, 1.0f},
                    WrapCase{"BreakFieldA", &breakFieldPositions[0], true, 1.5f},
                    WrapCase{"BreakFieldB", &breakFieldPositions[1], true, 1.5f}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// The score before a Break frame, how many targets are broken in it, the score after it.
struct ScoreCase {
    const char* name;
    int32_t before;
    int brokenTargets;
    int32_t after;
};

void PrintTo(const ScoreCase& c, std::ostream* out) { *out << c.name; }

class ScoreCeiling : public testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreCeiling, BrokenTargetsAddUpTo999999999) {
    const ScoreCase& c = GetParam();
    ChangeScene(Break);
    score = c.before;
    // Broken targets stand with their front exactly at the ball's reach; the rest just beyond it.
    const float reach = breakBallPosition.x + 256.0f;
    for (int i = 0; i < targetCount; ++i) {
        targetPositions[i].x = reach + 3.0f + (i < c.brokenTargets ? 0.0f : 0.5f);
    }
    DrawBreak();
    EXPECT_EQ(score, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ScoreCeiling,
    testing::Values(ScoreCase{"NoneBroken", 5, 0, 5},
                    ScoreCase{"AllBroken", 0, 7, 700},
                    ScoreCase{"LandsExactlyOnCeiling", 999999899, 1, 999999999},
                    ScoreCase{"OneOverCeiling", 999999950, 1, 999999999},
                    ScoreCase{"SevenOverCeiling", 999999950, 7, 999999999},
                    ScoreCase{"StaysAtCeiling", 999999999, 3, 999999999},
                    ScoreCase{"JustBelowCeiling", 999999698, 3, 999999998}),
    [](const testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

// On the update that brings the countdown to exactly 0 the ball moves, and that frame shows the
// prompt and the wind together. The kit is not started, so each draw leaves its path in the cache.
TEST(ChargeScene, CountdownAtZeroShowsPromptAndWind) {
    ChangeScene(Charge);
    chargeTimer = 3.0f;
    GameFrame();
    EXPECT_EQ(chargeTimer, 0.0f);
    EXPECT_EQ(chargeBallPosition.x, 5.0f);
    EXPECT_EQ(chargeWindPositions[0].x, -295.0f);
    for (const char* path : {"data//rendaE.png", "data//spase_rennda.png", "data\\wind.png"}) {
        EXPECT_EQ(textureCache.count(path), 1u) << path;
    }
}

// The score screen drawn through the real kit into the headless back buffer. The digit strip is
// a test image of ten 32x48 cells: each cell has a dark first and last row and, for digit d, a
// dark band at rows 4d+4..4d+7, so every column of the screen tells which digit covers it.
class DrawnScoreDigits : public testing::Test {
protected:
    void SetUp() override {
        directory = MakeScratchDirectory("digits");
        ASSERT_FALSE(directory.empty());
        previousDirectory = std::filesystem::current_path();
        std::filesystem::create_directory(directory / "data");
        std::filesystem::current_path(directory);
        WriteDigitStrip("data/number.png");

        PlatformSetWindowed(true);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        PlatformSetDrawTargetBackBuffer();
        PlatformSetBackgroundColour(255, 255, 255, 255);
    }
    void TearDown() override {
        PlatformReleaseAllImages();
        PlatformReleaseAllFonts();
        PlatformEnd();
        std::filesystem::current_path(previousDirectory);
        std::filesystem::remove_all(directory);
    }

    static void WriteDigitStrip(const char* path) {
        SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, 320, 48, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(strip, nullptr);
        SDL_FillRect(strip, nullptr, 0x00000000);
        for (int d = 0; d < 10; ++d) {
            const SDL_Rect rows[] = {{32 * d, 0, 32, 1}, {32 * d, 47, 32, 1}, {32 * d, 4 * d + 4, 32, 4}};
            SDL_FillRects(strip, rows, 3, 0xFFFFFFFF);
        }
        ASSERT_EQ(IMG_SavePNG(strip, path), 0) << IMG_GetError();
        SDL_FreeSurface(strip);
    }

    // Draw the score screen for this score and read rows 399..448 of the back buffer.
    void Render(int32_t points) {
        score = points;
        ChangeScene(Score);
        PlatformClear();
        DrawScore();
        pixels = ReadPicture(0, 399, 1920, 50);
    }

    bool Dark(int x, int y) const {
        const uint32_t pixel = pixels[(y - 399) * 1920 + x];
        return ((pixel >> 16) & 0xFF) < 64 && ((pixel >> 8) & 0xFF) < 64 && (pixel & 0xFF) < 64;
    }

    // The digit whose cell covers column x at y 400..447, -1 for none, -2 for anything else.
    int ColumnDigit(int x) const {
        int found = -1;
        int darkRows = 0;
        for (int y = 399; y <= 448; ++y) darkRows += Dark(x, y);
        if (darkRows == 0) return -1;
        if (Dark(x, 399) || Dark(x, 448) || !Dark(x, 400) || !Dark(x, 447) || darkRows != 6) return -2;
        for (int d = 0; d < 10; ++d) {
            if (Dark(x, 400 + 4 * d + 4) && Dark(x, 400 + 4 * d + 7)) found = d;
        }
        return found < 0 ? -2 : found;
    }

    // The nine cell places left of x 750, leftmost first: a digit, '.' when empty, '?' when the
    // columns of the place disagree. Anything dark outside the places is reported as well.
    std::string Cells() const {
        std::string cells;
        for (int k = 9; k >= 1; --k) {
            const int left = 750 - 32 * k;
            const int first = ColumnDigit(left);
            bool same = true;
            for (int x = left; x < left + 32; ++x) same = same && ColumnDigit(x) == first;
            cells += !same || first == -2 ? '?' : first == -1 ? '.' : static_cast<char>('0' + first);
        }
        for (int x = 0; x < 1920; ++x) {
            if ((x < 750 - 32 * 9 || x >= 750) && ColumnDigit(x) != -1) return cells + " and more at x " + std::to_string(x);
        }
        return cells;
    }

    std::filesystem::path directory;
    std::filesystem::path previousDirectory;
    std::vector<uint32_t> pixels;
};

TEST_F(DrawnScoreDigits, RightAlignedAtMostEightDigits) {
    const struct {
        int32_t points;
        const char* cells;              // the places from x 462 to 750, leftmost first
    } cases[] = {
        {0, "........0"},               // one cell, x 718..750
        {7, "........7"},
        {1000, ".....1000"},            // leftmost at x 622
        {12345678, ".12345678"},        // leftmost at x 494
        {123456789, ".23456789"},       // the ninth digit is not drawn
        {100000000, ".00000000"},
        {999999999, ".99999999"},
    };
    for (const auto& c : cases) {
        Render(c.points);
        EXPECT_EQ(Cells(), c.cells) << "score " << c.points;
    }
    EXPECT_EQ(textureCache.count("data/number.png"), 1u);
}

}  // namespace
