// SPDX-License-Identifier: Zlib
// Text through the font cache, rendered headless into the real back buffer and read back: the size
// keys, truncated positions, colour and opacity, the resting state shared with sprites, Japanese
// glyphs from the fontconfig match, the cache of rendered strings, and the font opened ahead.
#include <gtest/gtest.h>
#include <SDL_image.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/system.h"
#include "tests/support/read_back.h"
#include "tests/support/scratch.h"

namespace {

constexpr Uint32 grey = 0xFF808080;
const std::string blackSquare = "\x81\xa1";    // "■" in Shift-JIS
const std::string caption =                     // "（サンプル）タイトルシーン [Zでゲームセレクトへ]"
    "\x81\x69\x83\x54\x83\x93\x83\x76\x83\x8b\x81\x6a\x83\x5e\x83\x43\x83\x67\x83\x8b\x83\x56\x81\x5b"
    "\x83\x93\x20\x5b\x5a\x82\xc5\x83\x51\x81\x5b\x83\x80\x83\x5a\x83\x8c\x83\x4e\x83\x67\x82\xd6\x5d";

// RGB of a rectangle of the back buffer (alpha forced opaque: it is not shown).
std::vector<Uint32> ReadRect(int x, int y, int width, int height) {
    return ReadPicture(x, y, width, height);
}

std::vector<Uint32> ReadScreen() { return ReadRect(0, 0, pictureWidth, pictureHeight); }

struct Box {
    int left = pictureWidth, top = pictureHeight, right = -1, bottom = -1;  // right/bottom inclusive
    bool Empty() const { return right < 0; }
};

// The smallest box around every pixel that is not the background.
Box InkBounds(const std::vector<Uint32>& screen, Uint32 background = grey) {
    Box box;
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            if (screen[y * pictureWidth + x] != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

bool Near(Uint32 a, Uint32 b, int tolerance = 3) {
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

void ClearScreen() {
    PlatformSetBackgroundColour(128, 128, 128, 0);
    PlatformClear();
}

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformSetWindowed(true);
        PlatformSetWindowSize(640, 360);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        ClearTextureCache();
        ClearFontCache();
        ClearScreen();
    }
    void TearDown() override {
        PlatformReleaseAllImages();
        PlatformReleaseAllFonts();
        PlatformEnd();
    }
    // The colour in the middle of a big black square drawn in the given colour.
    Uint32 SquareMiddle(Color color) {
        ClearScreen();
        DrawText(40, blackSquare, {100, 100}, color);
        std::vector<Uint32> screen = ReadScreen();
        Box box = InkBounds(screen);
        if (box.Empty()) return grey;
        return screen[(box.top + box.bottom) / 2 * pictureWidth + (box.left + box.right) / 2];
    }
};

// The cases that read the picture back run once per renderer.
using DrawnText = Text;

TEST_F(DrawnText, OneFontPerSizeAndEmptyTextDrawsNothing) {
    int before = PlatformFontCreateAttempts();
    DrawText(32, "A", {0, 0}, 0xFFFFFFFF);
    DrawText(32, "B", {0, 50}, 0xFFFFFFFF);
    DrawText(40, "C", {0, 100}, 0xFFFFFFFF);
    EXPECT_EQ(PlatformFontCreateAttempts(), before + 2);
    ASSERT_EQ(fontCache.size(), 2u);
    EXPECT_EQ(fontCache.begin()->first, 32);
    EXPECT_EQ(fontCache.rbegin()->first, 40);
    EXPECT_NE(FindFont(32), -1);
    EXPECT_NE(FindFont(40), -1);
    EXPECT_NE(FindFont(32), FindFont(40));

    ClearScreen();
    DrawText(24, "", {10, 10}, 0xFFFFFFFF);
    EXPECT_EQ(PlatformFontCreateAttempts(), before + 3);
    EXPECT_NE(FindFont(24), -1);
    EXPECT_TRUE(InkBounds(ReadScreen()).Empty());
}

TEST_F(DrawnText, PositionIsTruncatedTowardsZero) {
    struct Case {
        Vector2 given, whole;
    } cases[] = {{{10.9f, 20.9f}, {10, 20}}, {{-0.5f, 0}, {0, 0}}, {{300.99f, -0.99f}, {300, 0}}};
    for (const Case& c : cases) {
        ClearScreen();
        DrawText(32, blackSquare, c.given, 0xFFFFFFFF);
        std::vector<Uint32> atGiven = ReadScreen();
        ClearScreen();
        DrawText(32, blackSquare, c.whole, 0xFFFFFFFF);
        std::vector<Uint32> atWhole = ReadScreen();
        Box box = InkBounds(atWhole);
        ASSERT_FALSE(box.Empty());
        EXPECT_GE(box.left, static_cast<int>(c.whole.x));
        EXPECT_GE(box.top, static_cast<int>(c.whole.y));
        EXPECT_LT(box.left, static_cast<int>(c.whole.x) + 8);  // the ink starts near the line's top-left
        EXPECT_TRUE(atGiven == atWhole) << "text at (" << c.given.x << ", " << c.given.y << ")";
    }
}

TEST_F(DrawnText, ColourAndOpacity) {
    struct Case {
        Color color;
        Uint32 expected;                        // over the grey background
    } cases[] = {
        {0xFFFFFFFF, 0xFFFFFFFF},
        {0xFF000000, 0xFF000000},
        {0x80FFFFFF, 0xFFC0C0C0},               // 255*128/255 + 128*127/255
        {0xFF20A0E0, 0xFF20A0E0},
        {0x00FFFFFF, grey},
    };
    for (const Case& c : cases) {
        Uint32 got = SquareMiddle(c.color);
        EXPECT_TRUE(Near(got, c.expected)) << std::hex << "colour " << c.color << " drew " << got;
    }
}

TEST_F(DrawnText, RestingStateBetweenSpritesAndText) {
    std::string dir = MakeScratchDirectory("text");
    ASSERT_FALSE(dir.empty());
    SDL_Surface* solid = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(solid, nullptr, 0xFFC86432);
    ASSERT_EQ(IMG_SavePNG(solid, (dir + "/solid.png").c_str()), 0);
    SDL_FreeSurface(solid);

    // A half-transparent red-tinted sprite first: the text after it is white and opaque.
    DrawTextureEx(dir + "/solid.png", {0, 0}, 0x80FF0000, {0, 0, 16, 16}, {0, 0}, {1, 1}, 0);
    EXPECT_TRUE(Near(SquareMiddle(0xFFFFFFFF), 0xFFFFFFFF));
    // Half-transparent text first: the sprite after it is opaque.
    DrawText(32, "x", {500, 500}, 0x40FFFFFF);
    DrawTexture(dir + "/solid.png", {900, 900});
    EXPECT_EQ(ReadRect(908, 908, 1, 1)[0], 0xFFC86432);
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

TEST_F(DrawnText, JapaneseCaptionIsRealGlyphs) {
    ClearScreen();
    DrawText(32, caption, {0, 0}, 0xFFFFFFFF);
    Box box = InkBounds(ReadScreen());
    ASSERT_FALSE(box.Empty());
    EXPECT_LT(box.right, pictureWidth / 2);  // the whole caption on screen, in the top-left corner
    EXPECT_LT(box.bottom, 60);

    // Each character drawn alone: distinct characters give distinct pictures. Missing glyphs would
    // all be the same box, as two private-use characters show.
    auto picture = [](const std::string& character) {
        ClearScreen();
        DrawText(32, character, {100, 100}, 0xFFFFFFFF);
        return ReadRect(100, 100, 64, 64);
    };
    std::vector<Uint32> blank(64 * 64, grey);
    EXPECT_NE(picture("\xf0\x40"), blank);
    EXPECT_EQ(picture("\xf0\x40"), picture("\xf0\x41"));
    std::vector<std::string> characters = {"\x83\x54", "\x83\x93", "\x83\x76", "\x83\x8b", "\x83\x5e", "\x83\x43",
                                           "\x83\x67", "\x83\x56", "\x81\x5b", "\x83\x51", "\x83\x80", "\x83\x5a",
                                           "\x83\x8c", "\x83\x4e", "\x82\xd6", "\x82\xc5", "\x81\x69"};
    std::vector<std::vector<Uint32>> pictures;
    for (const std::string& c : characters) pictures.push_back(picture(c));
    for (size_t a = 0; a < pictures.size(); ++a) {
        EXPECT_NE(pictures[a], blank) << "character " << a << " left no ink";
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a], pictures[b]) << "characters " << a << " and " << b << " look the same";
    }
}

TEST_F(Text, UnchangedTextIsRasterisedOnce) {
    int before = PlatformTextRasterCount();
    for (Color color : {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0x80FF8000u}) DrawText(32, caption, {0, 0}, color);
    EXPECT_EQ(PlatformTextRasterCount(), before + 1);
    DrawText(40, caption, {0, 0}, 0xFFFFFFFF);  // another size is another picture
    EXPECT_EQ(PlatformTextRasterCount(), before + 2);

    // The cache is bounded: after many other strings the first one has to be made again.
    for (int k = 0; k < 200; ++k) DrawText(32, "score " + std::to_string(k), {0, 0}, 0xFFFFFFFF);
    int afterMany = PlatformTextRasterCount();
    EXPECT_EQ(afterMany, before + 202);
    DrawText(32, caption, {0, 0}, 0xFFFFFFFF);
    EXPECT_EQ(PlatformTextRasterCount(), afterMany + 1);
}

// Linux (iconv) and Windows (code page 932) read the game's Shift-JIS alike: a byte that starts
// no character is skipped, a character cut off at the end ends the text.
TEST(TextWithoutKit, ShiftJisReadsAlikeOnEverySystem) {
    struct Case { const char* name; std::string shiftJis; std::string utf8; } cases[] = {
        {"face name", "\x83\x81\x83\x43\x83\x8A\x83\x49", "\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xAA\xE3\x82\xAA"},
        {"ASCII and half-width katakana", "Z\xB1", "Z\xEF\xBD\xB1"},
        {"NEC row 13 (circled one)", "\x87\x40", "\xE2\x91\xA0"},
        {"a lead byte without its trail", "\x83\x81\x83 A", "\xE3\x83\xA1 A"},
        {"cut-off last character", "A\x83", "A"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemFromCodePage932(c.shiftJis), c.utf8) << c.name;
}

TEST(TextWithoutKit, FailedFontIsReplacedOnceTheKitRuns) {
    ClearFontCache();
    int before = PlatformFontCreateAttempts();
    DrawText(32, "early", {0, 0}, 0xFFFFFFFF);
    EXPECT_EQ(PlatformFontCreateAttempts(), before + 1);
    ASSERT_EQ(fontCache.size(), 1u);
    EXPECT_EQ(fontCache.at(32), -1);

    PlatformSetWindowed(true);
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    DrawText(32, "later", {0, 0}, 0xFFFFFFFF);
    EXPECT_EQ(PlatformFontCreateAttempts(), before + 2);
    ResourceHandle made = FindFont(32);
    EXPECT_NE(made, -1);
    DrawText(32, "again", {0, 0}, 0xFFFFFFFF);
    EXPECT_EQ(PlatformFontCreateAttempts(), before + 2);
    EXPECT_EQ(fontCache.size(), 1u);
    EXPECT_EQ(FindFont(32), made);
    PlatformReleaseAllFonts();
    PlatformEnd();
}

// A font of the face opened ahead (at another size) draws exactly as one opened at its own size:
// the same text at 40 px from both. Once all fonts are released nothing is open, so the second
// creation opens the file itself. And fonts of one face at two sizes, drawn in turn, each keep
// their own size.
TEST(DrawnTextFromFontOpenedAhead, DrawsLikeAFontOpenedAtItsSize) {
    PlatformSetWindowed(true);
    PlatformSetWindowSize(640, 360);
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    const char* face = "\x83\x81\x83\x43\x83\x8A\x83\x49";     // the game's face name, in Shift-JIS
    const std::string text = caption + " PUSH T ->TITLE";
    auto draw = [&](int font) {
        ClearScreen();
        PlatformDrawString(0, 0, text.c_str(), 0xFFFFFFFF, font, 0, 0);
        return ReadRect(0, 0, 1400, 80);
    };

    int taken = PlatformFacesOpenedAheadUsed();
    int ahead = PlatformCreateFont(face, 40, -1, 0x23, -1, 0, 0, -1);
    ASSERT_NE(ahead, -1);
    EXPECT_EQ(PlatformFacesOpenedAheadUsed(), taken + 1);
    std::vector<Uint32> fromAhead = draw(ahead);
    EXPECT_NE(fromAhead, std::vector<Uint32>(fromAhead.size(), grey));

    PlatformReleaseAllFonts();
    int afresh = PlatformCreateFont(face, 40, -1, 0x23, -1, 0, 0, -1);
    ASSERT_NE(afresh, -1);
    EXPECT_EQ(PlatformFacesOpenedAheadUsed(), taken + 1);
    EXPECT_TRUE(draw(afresh) == fromAhead) << "the two fonts draw the text differently";

    // Each new string is rasterised with the face set to its font's size, whichever came before.
    int small = PlatformCreateFont(face, 20, -1, 0x23, -1, 0, 0, -1);
    ASSERT_NE(small, -1);
    auto inkHeight = [](int font, const char* line) {
        ClearScreen();
        PlatformDrawString(0, 0, line, 0xFFFFFFFF, font, 0, 0);
        Box box = InkBounds(ReadScreen());
        return box.Empty() ? 0 : box.bottom - box.top + 1;
    };
    EXPECT_GT(inkHeight(afresh, "Hd 1"), 25);
    EXPECT_LT(inkHeight(small, "Hd 2"), 20);
    EXPECT_GT(inkHeight(afresh, "Hd 3"), 25);
    PlatformReleaseAllFonts();
    int big = PlatformCreateFont(face, 40, -1, 0x23, -1, 0, 0, -1);
    EXPECT_TRUE(draw(big) == fromAhead);

    PlatformReleaseAllFonts();
    PlatformEnd();
}

}  // namespace
