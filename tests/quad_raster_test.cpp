// SPDX-License-Identifier: Zlib
// Quad batches. On the software renderer: our CPU rasteriser against SDL's own geometry rasteriser,
// the same batch drawn both ways into the real back buffer and read back, pixel by pixel: alpha and
// additive, upright and turned, mirrored, tinted, corners of several colours, tiny and large quads,
// quads cut by the screen's edges, a crowd of thousands overlapping across the bands the cores share,
// and a batch between other draws. On every renderer (CTest runs this program once per renderer):
// the batch as the renderer draws it against our rasteriser drawing it into a plain surface.
//
// SDL's triangles snap corners to whole pixels and texture places to whole texels, then take the
// nearest texel; ours filter. So the fixtures keep corners on whole pixels, turned ones along
// whole-number sides such as (12, 5), which never run through a pixel's centre, and the textures
// change by at most 8 levels from texel to texel: the two then agree within the renderers' tolerance
// of 16 levels. A quad off by a pixel, a blend or tint done another way, or quads drawn out of order
// differ by far more.
#include <gtest/gtest.h>
#include <filesystem>
#include <SDL_image.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/images/quad_raster.h"
#include "tests/support/read_back.h"

namespace {

constexpr int channelTolerance = 16;
constexpr int textureSide = 64;

using Pixels = std::vector<Uint32>;

struct Colour {
    Uint8 red, green, blue, alpha;
};
constexpr Colour white = {255, 255, 255, 255};

// Writes an RGBA PNG whose texel (x, y) is colourAt(x, y) (ARGB).
void WritePng(const std::string& path, int width, int height, const std::function<Uint32(int, int)>& colourAt) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = colourAt(x, y);
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

// Red across, green down, blue the other way: at most 4 levels a texel.
Uint32 Gradient(int x, int y) {
    return static_cast<Uint32>(x * 4) << 16 | static_cast<Uint32>(y * 4) << 8 | static_cast<Uint32>(252 - 2 * (x + y));
}

// The gradient fading to nearly clear towards its border, 8 levels a texel.
Uint32 FadingGradient(int x, int y) {
    int border = std::min({x, y, textureSide - 1 - x, textureSide - 1 - y});
    return static_cast<Uint32>(std::min(255, 4 + 8 * border)) << 24 | Gradient(x, y);
}

Uint32 OpaqueGradient(int x, int y) { return 0xFF000000u | Gradient(x, y); }

// A parallelogram from its first corner along side (ax, ay) and then down (bx, by), round the quad;
// the image's part (u0, v0)-(u1, v1) is laid on it.
void AddQuad(std::vector<QuadVertex>* quads, float x, float y, float ax, float ay, float bx, float by, Colour c,
             float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    quads->push_back({x, y, u0, v0, c.red, c.green, c.blue, c.alpha});
    quads->push_back({x + ax, y + ay, u1, v0, c.red, c.green, c.blue, c.alpha});
    quads->push_back({x + ax + bx, y + ay + by, u1, v1, c.red, c.green, c.blue, c.alpha});
    quads->push_back({x + bx, y + by, u0, v1, c.red, c.green, c.blue, c.alpha});
}

// A square turned so that its side runs (a, b): its corners stay on whole pixels.
void AddSquare(std::vector<QuadVertex>* quads, float x, float y, float a, float b, Colour c) {
    AddQuad(quads, x, y, a, b, -b, a, c);
}

class DrawnQuadRaster : public ::testing::Test {
protected:
    std::string dir = "/tmp/brisk2d-quad-raster-" + std::to_string(getpid());
    int fading = -1, opaque = -1;
    bool software = false;                  // else a GL renderer, which draws quads itself

    void SetUp() override {
        setenv("SDL_RENDER_DRIVER", "software", 0);
        PlatformSetWindowed(true);
        PlatformSetWindowSize(pictureWidth, pictureHeight);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        SDL_RendererInfo info = {};
        SDL_GetRendererInfo(platformRenderer, &info);
        software = std::strcmp(info.name, "software") == 0;
        if (software) {
            ASSERT_NE(SoftwareBackBufferSurface(), nullptr) << "the software renderer draws into the window's own pixels";
        }
        std::filesystem::create_directories(dir);
        WritePng(dir + "/fading.png", textureSide, textureSide, FadingGradient);
        WritePng(dir + "/opaque.png", textureSide, textureSide, OpaqueGradient);
        fading = PlatformLoadImage((dir + "/fading.png").c_str(), 0);
        opaque = PlatformLoadImage((dir + "/opaque.png").c_str(), 0);
        ASSERT_GE(fading, 0);
        ASSERT_GE(opaque, 0);
    }
    void TearDown() override {
        quadRasterEnabled = true;
        SetWideQuadSpans(true);
        PlatformReleaseAllImages();
        PlatformEnd();
        std::filesystem::remove_all(dir);
    }

};

// The back buffer, opaque.
Pixels Read() {
    return ReadPicture();
}

// The frame drawn by `draw`, with our rasteriser or SDL's, over a blue-grey background.
Pixels Frame(bool ours, const std::function<void()>& draw) {
    quadRasterEnabled = ours;
    PlatformSetBackgroundColour(70, 110, 150, 0);
    PlatformClear();
    int before = PlatformCpuQuadBatches();
    draw();
    EXPECT_EQ(PlatformCpuQuadBatches() > before, ours) << "which rasteriser drew";
    return Read();
}

// The largest difference of red, green or blue.
int ChannelDifference(Uint32 a, Uint32 b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// Draws both ways and compares; `changes` are pixels that must have changed from the background
// (so that a batch which draws nothing both ways cannot pass).
void ExpectAgreement(const std::string& name, const std::function<void()>& draw) {
    Pixels background = Frame(false, [] {});
    Pixels theirs = Frame(false, draw);
    Pixels ours = Frame(true, draw);
    int worst = 0;
    size_t worstAt = 0, beyond = 0, changed = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        int difference = ChannelDifference(ours[i], theirs[i]);
        beyond += difference > channelTolerance;
        changed += ChannelDifference(theirs[i], background[i]) > channelTolerance;
        if (difference > worst) worst = difference, worstAt = i;
    }
    EXPECT_GT(changed, 0u) << name << ": the batch drew nothing";
    EXPECT_LE(worst, channelTolerance) << name << ": " << beyond << " pixels differ by more than " << channelTolerance
                                       << ", the most at (" << worstAt % pictureWidth << ", "
                                       << worstAt / pictureWidth << "): ours " << std::hex << ours[worstAt]
                                       << ", SDL's " << theirs[worstAt];
    std::cout << "  " << name << ": " << changed << " pixels drawn, largest difference " << worst << std::endl;
}

TEST_F(DrawnQuadRaster, AgreesWithSdlsRasteriser) {
    if (!software) GTEST_SKIP() << "only the software renderer draws quads with our rasteriser";
    constexpr Colour tint = {255, 160, 64, 200}, dim = {90, 200, 255, 120};
    struct Case {
        const char* name;
        int image;                          // 0: the fading gradient, 1: the opaque one, -1: the soft dot
        bool additive;
        std::function<void(std::vector<QuadVertex>*)> make;
    } cases[] = {
        {"upright, alpha", 0, false, [](auto* q) { AddQuad(q, 100, 100, 64, 0, 0, 64, white); }},
        {"upright, additive", 0, true, [](auto* q) { AddQuad(q, 100, 100, 32, 0, 0, 32, white); }},
        {"upright opaque, scaled unevenly", 1, false, [](auto* q) { AddQuad(q, 300, 200, 100, 0, 0, 37, white); }},
        {"turned (12, 5), alpha", 0, false, [](auto* q) { AddSquare(q, 500, 300, 36, 15, white); }},
        {"turned (12, 5), additive", 0, true, [](auto* q) { AddSquare(q, 500, 300, 24, 10, white); }},
        {"turned opaque edges (20, 21)", 1, false, [](auto* q) { AddSquare(q, 800, 200, 20, 21, white); }},
        {"turned opaque edges (40, 9)", 1, true, [](auto* q) { AddSquare(q, 800, 500, 40, 9, white); }},
        {"mirrored: corners the other way round", 1, false, [](auto* q) { AddQuad(q, 700, 700, 8, 15, 15, -8, white); }},
        {"tinted, alpha", 0, false, [=](auto* q) { AddSquare(q, 400, 600, 45, 24, tint); }},
        {"tinted, additive", 0, true, [=](auto* q) { AddSquare(q, 400, 600, 45, 24, dim); }},
        {"part of the image", 1, false, [](auto* q) { AddQuad(q, 1000, 100, 48, 0, 0, 48, white, 0.5f, 0.25f, 1, 0.75f); }},
        {"corners of several colours", 1, false,
         [](auto* q) {
             AddQuad(q, 1200, 300, 60, 0, 0, 60, white);
             (*q)[1].green = (*q)[1].blue = 0;
             (*q)[2].alpha = 80;
             (*q)[3].red = 0;
         }},
        {"not a parallelogram", 1, false,
         [](auto* q) {
             AddQuad(q, 1300, 600, 80, 0, 0, 50, white);
             (*q)[2].x += 31;
         }},
        {"tiny", 0, false,
         [](auto* q) {
             for (int i = 0; i < 20; ++i) AddQuad(q, 100 + 7 * i, 900, 1 + i % 4, 0, 0, 1 + i % 3, white);
             AddSquare(q, 300, 900, 4, 3, white);
         }},
        {"large, magnified", 0, false, [](auto* q) { AddSquare(q, 1200, 100, 480, 140, white); }},
        {"the soft dot, large", -1, false, [=](auto* q) { AddQuad(q, 900, 700, 256, 0, 0, 256, tint); }},
        {"cut by every edge", 1, false,
         [](auto* q) {
             AddSquare(q, -20, 500, 36, 15, white);
             AddSquare(q, 1900, 300, 36, 15, white);
             AddQuad(q, 700, -30, 64, 0, 0, 64, white);
             AddQuad(q, 900, 1050, 64, 0, 0, 64, white);
             AddQuad(q, -40, -40, 80, 0, 0, 80, white);
             AddQuad(q, 3000, 3000, 80, 0, 0, 80, white);   // wholly off the screen
         }},
        {"crowd of overlapping tints, across bands", 1, false,
         [](auto* q) {
             std::mt19937 random(7);
             const int sides[][2] = {{12, 5}, {4, 3}, {8, 15}, {20, 21}, {40, 9}, {16, 0}, {0, 24}};
             for (int i = 0; i < 4000; ++i) {
                 const int* side = sides[random() % 7];
                 Colour c = {static_cast<Uint8>(random()), static_cast<Uint8>(random()), static_cast<Uint8>(random()),
                             static_cast<Uint8>(100 + random() % 156)};
                 AddSquare(q, static_cast<float>(random() % 1960) - 20, static_cast<float>(random() % 1120) - 20,
                           static_cast<float>(side[0]), static_cast<float>(side[1]), c);
             }
         }},
    };
    int images[] = {fading, opaque, -1};
    // The eight-pixel AVX2 spans where the processor has them, and the SSE2 ones everywhere.
    for (bool wide : {true, false}) {
        if (SetWideQuadSpans(wide) != wide) continue;
        for (const Case& c : cases) {
            std::vector<QuadVertex> quads;
            c.make(&quads);
            int image = c.image == -1 ? -1 : images[c.image];
            ExpectAgreement(std::string(wide ? "AVX2 " : "SSE2 ") + c.name, [&] {
                EXPECT_EQ(PlatformDrawQuads(image, quads.data(), static_cast<int>(quads.size() / 4), c.additive), 0);
            });
        }
    }
}

// The batch lies over what was drawn before it and under what comes after, both still queued in SDL.
TEST_F(DrawnQuadRaster, KeepsItsPlaceAmongOtherDraws) {
    if (!software) GTEST_SKIP() << "only the software renderer draws quads with our rasteriser";
    std::vector<QuadVertex> quads;
    for (int i = 0; i < 50; ++i) AddSquare(&quads, 200.0f + 23 * i, 300.0f + 5 * i, 36, 15, {255, 255, 255, 180});
    ExpectAgreement("between two sprites", [&] {
        PlatformSetBlendMode(0, 255);
        PlatformDrawRegion(600, 420, 0, 0, textureSide, textureSide, 32, 32, 8, 4, 0, opaque, 0, 0, 0);
        EXPECT_EQ(PlatformDrawQuads(fading, quads.data(), static_cast<int>(quads.size() / 4), false), 0);
        PlatformDrawRegion(900, 420, 0, 0, textureSide, textureSide, 32, 32, 2, 2, 0, opaque, 0, 0, 0);
    });
}

// Quads that cannot be drawn (no area, a corner NaN, infinite or absurdly far off, nothing visible)
// leave the pixels as a batch without them would.
TEST_F(DrawnQuadRaster, SkipsQuadsThatCannotBeDrawn) {
    if (!software) GTEST_SKIP() << "only the software renderer draws quads with our rasteriser";
    const float nan = std::nanf(""), infinite = INFINITY;
    std::vector<QuadVertex> good, mixed;
    AddSquare(&good, 500, 500, 36, 15, white);
    AddQuad(&mixed, 300, 300, 0, 0, 0, 40, white);                       // no area
    AddQuad(&mixed, 300, 300, 40, 0, 0, 40, white);
    mixed.back().x = nan;
    AddQuad(&mixed, 300, 300, 40, 0, 0, 40, white);
    mixed.back().y = infinite;
    AddQuad(&mixed, -3e9f, 300, 6e9f, 0, 0, 40, white);                 // corners far beyond any screen
    AddQuad(&mixed, 300, 300, 40, 0, 0, 40, {255, 255, 255, 0});        // clear
    AddQuad(&mixed, 300, 300, 40, 0, 0, 40, white);
    mixed.back().u = nan;
    mixed.insert(mixed.end(), good.begin(), good.end());
    Pixels expected = Frame(true, [&] { PlatformDrawQuads(fading, good.data(), 1, false); });
    Pixels got = Frame(true, [&] { PlatformDrawQuads(fading, mixed.data(), static_cast<int>(mixed.size() / 4), false); });
    EXPECT_TRUE(got == expected) << "the quads that cannot be drawn changed the frame";
    EXPECT_EQ(PlatformDrawQuads(fading, good.data(), 0, false), -1) << "an empty batch";
}

// What the renderer draws (on GL, one SDL_RenderGeometry call) against our rasteriser drawing the same
// batch into a plain surface: on GL the two filter alike, so corners may lie anywhere.
TEST_F(DrawnQuadRaster, EveryRendererDrawsLikeOurRasteriser) {
    std::vector<Uint32> texels(textureSide * textureSide);
    for (int y = 0; y < textureSide; ++y)
        for (int x = 0; x < textureSide; ++x) texels[y * textureSide + x] = FadingGradient(x, y);
    QuadTexels padded;
    PadTexels(texels.data(), textureSide, textureSide, textureSide, &padded);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<QuadVertex> quads;
    for (int i = 0; i < 300; ++i) {
        float size = 6 + 90 * unit(random), angle = 6.2831853f * unit(random);
        float ax = size * std::cos(angle), ay = size * std::sin(angle);
        Colour c = {static_cast<Uint8>(random()), static_cast<Uint8>(random()), static_cast<Uint8>(random()),
                    static_cast<Uint8>(60 + random() % 196)};
        AddQuad(&quads, -50 + 2000 * unit(random), -50 + 1160 * unit(random), ax, ay, -ay, ax, c);
    }
    for (bool additive : {false, true}) {
        PlatformSetBackgroundColour(70, 110, 150, 0);
        PlatformClear();
        ASSERT_EQ(PlatformDrawQuads(fading, quads.data(), static_cast<int>(quads.size() / 4), additive), 0);
        Pixels drawn = Read();
        SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, pictureWidth, pictureHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(plain, nullptr, 0xFF466E96u);
        SDL_Rect all = {0, 0, pictureWidth, pictureHeight};
        RasteriseQuads(plain, all, padded, quads.data(), static_cast<int>(quads.size() / 4), additive);
        int worst = 0;
        size_t worstAt = 0, beyond = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            int difference = ChannelDifference(drawn[i], static_cast<const Uint32*>(plain->pixels)[i]);
            beyond += difference > channelTolerance;
            if (difference > worst) worst = difference, worstAt = i;
        }
        SDL_FreeSurface(plain);
        EXPECT_LE(worst, channelTolerance) << (additive ? "additive: " : "alpha: ") << beyond << " pixels differ by more than "
                                           << channelTolerance << ", the most at (" << worstAt % pictureWidth << ", "
                                           << worstAt / pictureWidth << ")";
        std::cout << "  " << (additive ? "additive" : "alpha") << ": largest difference " << worst << std::endl;
    }
}

}  // namespace
