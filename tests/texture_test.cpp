// SPDX-License-Identifier: Zlib
// Sprites through the texture cache, rendered headless into the real back buffer and read back:
// region geometry, colour and opacity, cut and empty regions, failed loads and their retries,
// byte-exact keys, the transparent colour and the edges of filtered sprites.
#include <gtest/gtest.h>
#include <filesystem>
#include <SDL_image.h>
#include <unistd.h>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"
#include "platform/internal.h"
#include "tests/support/read_back.h"

namespace {

// Sprites are drawn by file path through the global texture cache, the finished picture is copied
// back, and chosen pixels or load counts are compared with values worked out by hand. The fixture
// starts the platform, empties the cache and writes small PNGs of known colours; drawing tests
// then clear to grey, draw, call ReadScreen and check pixels through Near or exact equality. Cache
// tests instead take PlatformImageLoadAttempts before and after their draws and look into
// textureCache. The last test leaves the fixture out, so it runs with the platform not started.
constexpr Uint32 grey = 0xFF808080;
constexpr Uint32 red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;

// One full copy of the picture, row by row, taken after the draws; later drawing does not change
// it.
struct Screen {
    // The parentheses matter: with braces the vector would hold a single element of that value
    // instead of that many pixels.
    std::vector<Uint32> pixels = std::vector<Uint32>(pictureWidth * pictureHeight);
    // No range check: x = -1 would read the end of the row above, so callers keep their
    // coordinates inside the picture.
    Uint32 At(int x, int y) const { return pixels[y * pictureWidth + x]; }
};

Screen ReadScreen() {
    Screen screen;
    screen.pixels = ReadPicture();
    return screen;
}

// Colours match when each of red, green and blue is within the tolerance.
bool Near(Uint32 a, Uint32 b, int tolerance = 3) {
    // The shifts pick red, green and blue in turn; alpha, at bit 24, is never compared. Both
    // channels become int before the subtraction, since an unsigned difference would wrap when b
    // is larger.
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Always eight digits, zero-padded, so 0x00FFFFFF prints as 00FFFFFF and two strings are equal
// exactly when the colours are, alpha included.
std::string Hex(Uint32 colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

// Writes a PNG whose texel (x, y) is colourAt(x, y) (ARGB); without alpha it is a plain RGB file.
void WritePng(const std::string& path, int width, int height, const std::function<Uint32(int, int)>& colourAt,
              bool withAlpha = true) {
    // The pitch counts bytes and may include padding at the end of a row, so texels are addressed
    // by pitch / 4 and not by width.
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x] = colourAt(x, y);
    // RGB24 has no room for alpha, so the saved file carries no alpha channel at all, which
    // differs from one whose alpha is 255 everywhere.
    SDL_Surface* saved = withAlpha ? argb : SDL_ConvertSurfaceFormat(argb, SDL_PIXELFORMAT_RGB24, 0);
    // A failed ASSERT returns from this helper only, which is why it returns void; the caller runs
    // on with the failure recorded.
    ASSERT_EQ(IMG_SavePNG(saved, path.c_str()), 0) << IMG_GetError();
    // With alpha, saved and argb are the same surface, which must be freed once only.
    if (saved != argb) SDL_FreeSurface(saved);
    SDL_FreeSurface(argb);
}

// Four quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
Uint32 Quadrants(int x, int y, int width, int height) {
    // The middle column and row belong to the right and bottom halves: at width 256, x = 127 is
    // left and x = 128 is right.
    bool right = x >= width / 2, bottom = y >= height / 2;
    return bottom ? (right ? white : blue) : (right ? green : red);
}

class Sprites : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's files; tests
    // within one process reuse the path, because TearDown removes it.
    std::string dir = "/tmp/brisk2d-sprites-" + std::to_string(getpid());

    void SetUp() override {
        PlatformSetWindowed(true);
        PlatformSetWindowSize(640, 360);
        // A fatal failure here or inside WritePng makes gtest skip the test body, but TearDown
        // still runs.
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        // The cache is global and outlives a fixture, while several tests expect an exact number
        // of entries, so each starts from an empty one.
        ClearTextureCache();
        std::filesystem::create_directories(dir);
        WritePng(dir + "/quad256.png", 256, 256, [](int x, int y) { return Quadrants(x, y, 256, 256); });
        WritePng(dir + "/quad512x720.png", 512, 720, [](int x, int y) { return Quadrants(x, y, 512, 720); });
        WritePng(dir + "/small.png", 40, 30, [](int, int) { return red; });
        WritePng(dir + "/halves.png", 64, 64, [](int x, int) { return x < 32 ? red : blue; });
        WritePng(dir + "/solid.png", 64, 64, [](int, int) { return 0xFFC86432u; });  // (200, 100, 50)
        ClearScreen(128, 128, 128);
    }
    void TearDown() override {
        PlatformReleaseAllImages();
        PlatformEnd();
        std::filesystem::remove_all(dir);
    }
    // The colour is set first because the clear fills with the current background; 128 for each
    // channel gives the value of grey.
    void ClearScreen(int r, int g, int b) {
        PlatformSetBackgroundColour(r, g, b, 0);
        PlatformClear();
    }
};

struct Probe {
    int x, y;
    Uint32 colour;
};

// The cases that read the picture back run once per renderer.
using DrawnSprites = Sprites;

TEST_F(DrawnSprites, GeometryOfWholeImagesAndRegions) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> draw;
        std::vector<Probe> probes;
    } cases[] = {
        {"quarter turn of a 256x256 region about (228, 540)",
         [](const std::string& d) {
             // The anchor is added to the position: 100 + 128 = 228 and 412 + 128 = 540. The
             // positive angle turns clockwise on screen, so the blue bottom-left quadrant comes up
             // to the top-left and red moves to the top-right.
             DrawTextureEx(d + "/quad256.png", {100, 412}, 0xFFFFFFFF, {0, 0, 256, 256}, {128, 128}, {1, 1},
                           3.14159265f / 2);
         },
         {{102, 414, blue}, {353, 414, red}, {102, 665, white}, {353, 665, green},
          {164, 476, blue}, {292, 476, red}, {164, 604, white}, {292, 604, green},
          {97, 540, grey}, {359, 540, grey}, {228, 409, grey}, {228, 671, grey}}},
        {"anchor (512, 720) at scale 0.5 keeps the bottom-right corner at (612, 775)",
         [](const std::string& d) {
             // The anchor stays at 100 + 512 = 612 and 55 + 720 = 775 whatever the scale. Half
             // size is 256x360, so the sprite covers x 356 to 611 and y 415 to 774; the coloured
             // probes lie two pixels inside those edges.
             DrawTextureEx(d + "/quad512x720.png", {100, 55}, 0xFFFFFFFF, {0, 0, 512, 720}, {512, 720},
                           {0.5f, 0.5f}, 0);
         },
         {{358, 417, red}, {609, 417, green}, {358, 772, blue}, {609, 772, white},
          {353, 600, grey}, {615, 600, grey}, {480, 412, grey}, {480, 778, grey}}},
        {"whole image at its exact size",
         [](const std::string& d) { DrawTexture(d + "/small.png", {100, 200}); },
         {{100, 200, red}, {139, 229, red}, {99, 200, grey}, {140, 229, grey}, {100, 199, grey}, {139, 230, grey}}},
        {"region past the right edge is cut and keeps its placement",
         [](const std::string& d) {
             // Anchor (64, 32) lands at (564, 532); at scale 2 the region's top-left is (436, 468)
             // and only its first 32 columns exist: screen x 436..500.
             DrawTextureEx(d + "/halves.png", {500, 500}, 0xFFFFFFFF, {32, 0, 96, 64}, {64, 32}, {2, 2}, 0);
         },
         {{438, 470, blue}, {497, 593, blue}, {433, 530, grey}, {503, 530, grey}, {470, 465, grey},
          {470, 599, grey}}},
    };
    for (const Case& c : cases) {
        ClearScreen(128, 128, 128);
        c.draw(dir);
        Screen screen = ReadScreen();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(screen.At(p.x, p.y), p.colour))
                << c.name << " at (" << p.x << ", " << p.y << "): " << Hex(screen.At(p.x, p.y))
                << " instead of " << Hex(p.colour);
    }
}

// A sprite at a fractional position lands on the nearest whole pixels, its texels unblurred, the
// same on every renderer (the software one would cut fractions towards zero, GL would filter).
TEST_F(DrawnSprites, FractionalPositionsLandOnTheNearestWholePixel) {
    // The cases separate rounding from its neighbours: truncation would put 100.6 at 100, and
    // flooring would put -0.3 at -1. A half goes up, so 1000.5 lands at 1001.
    struct Case {
        Vector2 position;
        int left, top;                          // where the image's top-left texel lands
    } cases[] = {{{100.6f, 200.4f}, 101, 200}, {{100.4f, 200.6f}, 100, 201}, {{1000.5f, 300.5f}, 1001, 301},
                 {{-0.7f, -0.3f}, -1, 0}, {{-20.4f, 500.0f}, -20, 500}};
    for (const Case& c : cases) {
        ClearScreen(128, 128, 128);
        DrawTexture(dir + "/halves.png", c.position);
        Screen screen = ReadScreen();
        const int y = c.top + 10;
        // Columns: red from left to left + 31, blue to left + 63; rows from top to top + 63.
        const Probe probes[] = {{c.left - 1, y, grey},  {c.left, y, red},       {c.left + 31, y, red},
                                {c.left + 32, y, blue}, {c.left + 63, y, blue}, {c.left + 64, y, grey},
                                {c.left + 40, c.top - 1, grey}, {c.left + 40, c.top, blue},
                                {c.left + 40, c.top + 63, blue}, {c.left + 40, c.top + 64, grey}};
        for (const Probe& p : probes) {
            // Images hanging over the left or top edge have probes outside the picture, such as x
            // = -21 and -20 for the last case; At must not be asked for those.
            if (p.x < 0 || p.y < 0) continue;
            // No tolerance here: a texel blended with its neighbour, even slightly, has to fail.
            EXPECT_EQ(Hex(screen.At(p.x, p.y)), Hex(p.colour))
                << "image at (" << c.position.x << ", " << c.position.y << "), pixel (" << p.x << ", " << p.y << ")";
        }
    }
}

// Each channel is multiplied by the tint over 255, then mixed with the background by alpha. For
// 0xFF808080 the texel (200, 100, 50) becomes (100, 50, 25), which is 0xFF643219.
TEST_F(DrawnSprites, ColourIsTintAndOpacity) {
    struct Case {
        Color color;
        Uint32 expected;                        // over the grey background
    } cases[] = {
        {0xFFFFFFFF, 0xFFC86432},               // unchanged
        {0xFF000000, 0xFF000000},               // the shape in black
        {0x80FFFFFF, 0xFFA47259},               // half: 200*128/255 + 128*127/255 ...
        {0x00FFFFFF, grey},                     // nothing visible
        {0xFF808080, 0xFF643219},               // each channel halved
        {0xFFFF0000, 0xFFC80000},               // red only
    };
    for (const Case& c : cases) {
        ClearScreen(128, 128, 128);
        DrawTextureEx(dir + "/solid.png", {700, 100}, c.color, {0, 0, 64, 64}, {0, 0}, {1, 1}, 0);
        Screen screen = ReadScreen();
        EXPECT_TRUE(Near(screen.At(732, 132), c.expected))
            << "colour " << Hex(c.color) << " drew " << Hex(screen.At(732, 132)) << " instead of " << Hex(c.expected);
        // The sprite starts at x = 700, so the pixel just left of it must keep the exact
        // background.
        EXPECT_EQ(screen.At(699, 132), grey);
    }
}

TEST_F(DrawnSprites, EmptyOrOutsideRegionsDrawNothing) {
    // The fields are edges, not sizes: {20, 0, 10, 64} is 10 - 20 = -10 wide. A region starting
    // outside the image draws nothing at all, unlike one that merely runs past the right edge,
    // which is cut.
    SpriteRect regions[] = {
        {0, 0, 0, 64},                          // width 0
        {0, 10, 64, 10},                        // height 0
        {20, 0, 10, 64},                        // negative width
        {-1, 0, 10, 10},                        // negative left
        {0, -1, 10, 10},                        // negative top
        {64, 0, 80, 10},                        // left at the image's width
        {0, 64, 10, 80},                        // top at the image's height
    };
    for (const SpriteRect& r : regions) {
        ClearScreen(128, 128, 128);
        DrawTextureEx(dir + "/halves.png", {300, 300}, 0xFFFFFFFF, r, {0, 0}, {1, 1}, 0);
        Screen screen = ReadScreen();
        // The whole picture is counted, not just the area near (300, 300), so a stray pixel
        // anywhere fails the case.
        size_t changed = 0;
        for (Uint32 p : screen.pixels) changed += p != grey;
        EXPECT_EQ(changed, 0u) << "region " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(Sprites, MissingFileIsRetriedOnEveryDrawAndKeepsOneEntry) {
    const AssetPath missing = dir + "/absent.png";
    int before = PlatformImageLoadAttempts();
    DrawTextureEx(missing, {0, 0}, 0xFFFFFFFF, {0, 0, 10, 10}, {0, 0}, {1, 1}, 0);
    EXPECT_EQ(PlatformImageLoadAttempts(), before + 1);
    DrawTextureEx(missing, {0, 0}, 0xFFFFFFFF, {0, 0, 10, 10}, {0, 0}, {1, 1}, 0);
    EXPECT_EQ(PlatformImageLoadAttempts(), before + 2);
    DrawTexture(missing, {0, 0});
    // On a missing file DrawTexture adds two attempts where DrawTextureEx adds one, hence 2 + 2 =
    // 4.
    EXPECT_EQ(PlatformImageLoadAttempts(), before + 4);
    ASSERT_EQ(textureCache.size(), 1u);
    EXPECT_EQ(textureCache.at(missing), -1);
    EXPECT_EQ(FindTexture(missing), -1);
    Screen screen = ReadScreen();
    // ASSERT stops at the first wrong pixel; EXPECT could print a message for every pixel of the
    // picture.
    for (Uint32 p : screen.pixels) ASSERT_EQ(p, grey);
}

TEST_F(Sprites, SuccessfulRetryReplacesTheFailedEntry) {
    const AssetPath late = dir + "/late.png";
    // Drawn before the file exists, which leaves a -1 entry for the retry to replace.
    DrawTexture(late, {10, 10});
    ASSERT_EQ(FindTexture(late), -1);
    WritePng(late, 20, 20, [](int, int) { return green; });
    int before = PlatformImageLoadAttempts();
    DrawTexture(late, {10, 10});
    EXPECT_EQ(PlatformImageLoadAttempts(), before + 1);
    ResourceHandle loaded = FindTexture(late);
    EXPECT_NE(loaded, -1);
    EXPECT_EQ(textureCache.size(), 1u);
    // Both drawing functions must now reuse the stored handle, so the attempt count stays at one.
    DrawTexture(late, {10, 10});
    DrawTextureEx(late, {10, 10}, 0xFFFFFFFF, {0, 0, 20, 20}, {0, 0}, {1, 1}, 0);
    EXPECT_EQ(PlatformImageLoadAttempts(), before + 1);
    EXPECT_EQ(FindTexture(late), loaded);
    EXPECT_EQ(ReadScreen().At(15, 15), green);
}

TEST_F(Sprites, KeysAreByteExactWhileFilesResolve) {
    // Three spellings of one file. The cache compares the text as given, so six draws cost three
    // loads, the second round being served from the cache, and yield three different valid
    // handles.
    std::string spellings[] = {dir + "//small.png", dir + "/small.png", dir + "\\small.png"};
    int before = PlatformImageLoadAttempts();
    for (int round = 0; round < 2; ++round)
        for (const std::string& path : spellings) DrawTexture(path, {0, 0});
    EXPECT_EQ(PlatformImageLoadAttempts(), before + 3);
    ASSERT_EQ(textureCache.size(), 3u);
    std::set<ResourceHandle> handles;
    for (const std::string& path : spellings) handles.insert(FindTexture(path));
    EXPECT_EQ(handles.size(), 3u);
    EXPECT_EQ(handles.count(-1), 0u);
}

TEST_F(DrawnSprites, TransparentColourKeysOnlyImagesWithoutAlpha) {
    // Both files get the same texels, so the alpha channel's presence is the only difference
    // between them.
    auto magentaLeft = [](int x, int) { return x < 16 ? 0xFFFF00FFu : green; };
    WritePng(dir + "/keyed.png", 32, 32, magentaLeft, false);
    WritePng(dir + "/alpha.png", 32, 32, magentaLeft, true);
    DrawTexture(dir + "/keyed.png", {0, 0});
    DrawTexture(dir + "/alpha.png", {100, 0});
    Screen screen = ReadScreen();
    EXPECT_EQ(screen.At(4, 16), grey);
    EXPECT_EQ(screen.At(28, 16), green);
    // This is the same texel as the one at x = 4 in the keyed image, since 104 = 100 + 4, yet here
    // the magenta stays visible.
    EXPECT_EQ(screen.At(104, 16), 0xFFFF00FF);
}

TEST_F(DrawnSprites, FilteredEdgesHaveNoDarkFringe) {
    // White square in a transparent black border, drawn enlarged and turned over white: every
    // pixel must stay white. Without bleeding, the filter mixes in the black of the border.
    WritePng(dir + "/dot.png", 32, 32, [](int x, int y) {
        bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
        return inside ? white : 0x00000000u;
    });
    ClearScreen(255, 255, 255);
    DrawTextureEx(dir + "/dot.png", {400, 300}, 0xFFFFFFFF, {0, 0, 32, 32}, {16, 16}, {8, 8}, 0.3f);
    // A shrunk copy as well, about 22 pixels wide, placed clear of the enlarged one, which is 32 *
    // 8 = 256 pixels across before its turn.
    DrawTextureEx(dir + "/dot.png", {1200, 300}, 0xFFFFFFFF, {0, 0, 32, 32}, {16, 16}, {0.7f, 0.7f}, 0);
    Screen screen = ReadScreen();
    Uint32 darkest = white;
    int darkestSum = 3 * 255;
    // The lowest channel sum finds the darkest pixel, starting from white's 765; Near then allows
    // each of its channels to be at most 4 below 255.
    for (Uint32 p : screen.pixels) {
        int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
        if (sum < darkestSum) darkestSum = sum, darkest = p;
    }
    EXPECT_TRUE(Near(darkest, white, 4)) << "darkest pixel " << Hex(darkest);
}

TEST(SpritesWithoutKit, LoadsNothingAndDrawsSafely) {
    ClearTextureCache();
    int before = PlatformImageLoadAttempts();
    EXPECT_EQ(PlatformLoadImage(BRISK_SOURCE_DIR "/CMakeLists.txt", 0), -1);
    DrawTexture("data//anything.png", {0, 0});
    DrawTextureEx("data\\anything.png", {0, 0}, 0x80FF0000, {0, 0, 8, 8}, {4, 4}, {2, 2}, 1.0f);
    // Attempts count even when the platform is not running: one for the direct load, two for
    // DrawTexture and one for DrawTextureEx.
    EXPECT_EQ(PlatformImageLoadAttempts(), before + 4);
    EXPECT_EQ(textureCache.size(), 2u);
    // Arbitrary marker values: a failed size query must leave both outputs as they were.
    int width = 7, height = 9;
    EXPECT_EQ(PlatformGetImageSize(-1, &width, &height), -1);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
}

}  // namespace
