// SPDX-License-Identifier: Zlib
// The pictures effects make on the offscreen renderer: a known particle at a known frame, strip
// cells over a life, a seed's picture, and what the control calls do to the picture (stop, move,
// pause, scale, tint), and particles aligned to their travel.
#include "tests/support/effect_fixture.h"

namespace {

using DrawnEffects = RunningEffects;

// One particle with no random range, at a known frame: where it is, its size, and its colour
// and opacity halfway through both key lists, over black; an added one brightens what is below.
TEST_F(DrawnEffects, KnownParticleAtAKnownFrame) {
    std::srand(1);
    std::string known = Write("known.json",
        "{\"duration\": 2, \"emitters\": [{\"burst\": 1, \"lifetime\": 1, \"speed\": 600, \"direction\": 0, "
        "\"gravity\": 120, \"startSize\": 40, \"endSize\": 20, \"colour\": [\"#ff0000\", \"#0000ff\"], "
        "\"alpha\": [1, 0]}]}");
    ASSERT_NE(PlayEffect(known, {900, 500}), -1);
    for (int frame = 0; frame < 30; ++frame) {
        PlatformClear();
        UpdateEffects();
    }
    // After 30 frames: x = 600 * 0.5, y = 120 * (1/60)^2 * (30 * 31 / 2); width 30; colour and
    // opacity halfway: (128, 0, 128) at one half over black.
    constexpr int x = 900 + 300, y = 500 + 16;
    EXPECT_TRUE(Near(PixelAt(x, y), 0x400040));
    EXPECT_TRUE(Near(PixelAt(x + 5, y - 5), 0x400040));
    EXPECT_EQ(PixelAt(x + 18, y), 0u) << "beyond the half width of 15";
    EXPECT_EQ(PixelAt(x, y - 18), 0u);
    EXPECT_EQ(PixelAt(900, 500), 0u) << "nothing left at the start";

    PlatformSetBackgroundColour(128, 128, 128, 0);
    PlatformClear();
    std::string added = Write("added.json", "{\"duration\": 1, \"emitters\": [{\"burst\": 1, \"lifetime\": 1, "
                                            "\"blend\": \"add\", \"startSize\": 40, \"colour\": \"#404040\"}]}");
    ASSERT_NE(PlayEffect(added, {400, 400}), -1);
    UpdateEffects();
    EXPECT_TRUE(Near(PixelAt(400, 400), 0xC0C0C0)) << "128 + 64 in every channel";
}

// A two-frame strip runs once over the life: its left cell first, then its right cell.
TEST_F(DrawnEffects, SpriteStripShowsItsCellsOverTheLife) {
    WritePng(scratch + "/strip.png", 16, 4, [](int x) { return x < 8 ? 0xFFFF0000u : 0xFF00FF00u; });
    std::string strip = Write("strip.json", "{\"duration\": 2, \"emitters\": [{\"burst\": 1, \"lifetime\": 1, "
                                            "\"image\": \"strip.png\", \"frames\": 2, \"startSize\": 32}]}");
    ASSERT_NE(PlayEffect(strip, {500, 500}), -1);
    UpdateEffects();
    EXPECT_TRUE(Near(PixelAt(500, 500), 0xFF0000));
    EXPECT_TRUE(Near(PixelAt(500, 506), 0xFF0000));
    EXPECT_EQ(PixelAt(500, 510), 0u) << "an 8x4 cell drawn 32 wide is 16 tall";
    for (int frame = 0; frame < 35; ++frame) UpdateEffects();
    EXPECT_TRUE(Near(PixelAt(500, 500), 0x00FF00));
}

// The same seed plays a sample effect to the same picture; another seed to another.
TEST_F(DrawnEffects, FixedSeedGivesTheSamePicture) {
    auto pictureAfter = [](unsigned seed, int frames) {
        playingEffects.clear();
        EffectRuntimeEnd();
        EffectRuntimeStart(8000, OpenEffectFile, GetEffectFileSize);
        effectCache.clear();
        std::srand(seed);
        PlayEffect("data/effects/smash.json", {960, 540});
        for (int frame = 0; frame < frames; ++frame) {
            PlatformClear();
            UpdateEffects();
        }
        return WholeBackBuffer();
    };
    std::vector<uint32_t> first = pictureAfter(1, 12);
    int drawn = 0;
    for (uint32_t pixel : first) drawn += (pixel & 0xFFFFFFu) != 0;
    EXPECT_GT(drawn, 2000) << "sparks and shards cover some of the screen";
    EXPECT_EQ(pictureAfter(1, 12), first);
    EXPECT_NE(pictureAfter(2, 12), first);
}

// Stopped at once, an effect's particles go with it and its entry leaves the list in the next
// walk; let finish, a looping effect has no more births and ends when its last particle dies.
TEST_F(DrawnEffects, StoppedEffectsEndAtOnceOrWhenTheirParticlesDie) {
    std::string looping = Write("looping.json", "{\"duration\": 0.5, \"loop\": true, \"emitters\": "
                                                "[{\"burst\": 5, \"rate\": 60, \"lifetime\": 1, \"startSize\": 20}]}");
    int first = PlayEffect(looping, {400, 300});
    int second = PlayEffect(looping, {1200, 300});
    for (int frame = 0; frame < 10; ++frame) UpdateEffects();
    ASSERT_EQ(CountEffectParticles(), 30);
    EXPECT_TRUE(StopEffect(first, false));
    EXPECT_EQ(CountEffectParticles(), 15);
    PlatformClear();
    UpdateEffects();
    EXPECT_EQ(Handles(), std::vector<int>{second});
    EXPECT_FALSE(DrawnNear(400, 300));

    EXPECT_TRUE(StopEffect(second, true));
    int left = CountEffectParticles();
    for (int frame = 0; frame < 30; ++frame) UpdateEffects();
    EXPECT_EQ(CountEffectParticles(), left) << "no births, not even at the start over";
    EXPECT_TRUE(DrawnNear(1200, 300)) << "its particles play on";
    for (int frame = 0; frame < 60 && !playingEffects.empty(); ++frame) UpdateEffects();
    EXPECT_TRUE(playingEffects.empty());
    EXPECT_EQ(CountEffectParticles(), 0);
    for (int ended : {first, second, 987654}) {
        EXPECT_FALSE(StopEffect(ended, true));
        EXPECT_FALSE(MoveEffect(ended, {0, 0}));
        EXPECT_FALSE(PauseEffect(ended));
        EXPECT_FALSE(SetEffectTint(ended, 0xFFFFFFFF));
    }
}

// A moved effect is drawn at its entry's new position; a paused one holds still but is drawn;
// a scaled one is larger; a tinted one takes the tint's colour and opacity.
TEST_F(DrawnEffects, MovedPausedScaledAndTintedEffectsDrawSo) {
    std::string dot = Write("dot.json", "{\"duration\": 60, \"emitters\": [{\"burst\": 1, \"lifetime\": 60, \"startSize\": 20}]}");
    int moved = PlayEffect(dot, {400, 400});
    EXPECT_TRUE(MoveEffect(moved, {800, 600}));
    EXPECT_EQ(playingEffects.front().position.x, 800);
    UpdateEffects();
    EXPECT_TRUE(DrawnNear(800, 600));
    EXPECT_FALSE(DrawnNear(400, 400));
    EXPECT_TRUE(StopEffect(moved, false));

    std::string runner = Write("runner.json", "{\"duration\": 60, \"emitters\": [{\"burst\": 1, \"rate\": 1, \"lifetime\": 60, "
                                              "\"speed\": 600, \"direction\": 0, \"startSize\": 20}]}");
    int paused = PlayEffect(runner, {300, 800});
    PlatformClear();
    UpdateEffects();                        // 10 px on
    EXPECT_TRUE(PauseEffect(paused));
    for (int frame = 0; frame < 30; ++frame) {
        PlatformClear();
        UpdateEffects();
    }
    EXPECT_TRUE(Near(PixelAt(310, 800), 0xFFFFFF)) << "held where it was, and drawn";
    EXPECT_EQ(CountEffectParticles(), 1) << "no births while paused";
    EXPECT_TRUE(ResumeEffect(paused));
    for (int frame = 0; frame < 30; ++frame) {
        PlatformClear();
        UpdateEffects();
    }
    EXPECT_TRUE(Near(PixelAt(610, 800), 0xFFFFFF));
    EXPECT_EQ(PixelAt(310, 800), 0u);
    EXPECT_TRUE(StopEffect(paused, false));

    int scaled = PlayEffect(dot, {1200, 300});
    PlatformClear();
    UpdateEffects();
    EXPECT_EQ(PixelAt(1215, 300), 0u) << "a 20 px dot reaches 10 px out";
    EXPECT_TRUE(SetEffectScale(scaled, 3.0f));
    PlatformClear();
    UpdateEffects();
    EXPECT_TRUE(Near(PixelAt(1215, 300), 0xFFFFFF)) << "three times as wide";
    EXPECT_TRUE(SetEffectTint(scaled, 0x8000FF00));
    PlatformClear();
    UpdateEffects();
    EXPECT_TRUE(Near(PixelAt(1200, 300), 0x008000)) << "green only, at half opacity over black";
}

struct AlignCase {
    const char* name;
    const char* keys;
    int alongX, alongY;                     // a pixel along the strip's length from its centre
    int acrossX, acrossY;                   // one across it, beyond its half height
};

// A 32x4 strip flying downwards lies along its travel when aligned, across it otherwise.
TEST_F(DrawnEffects, AlignedParticlesLieAlongTheirTravel) {
    WritePng(scratch + "/bar.png", 32, 4, [](int) { return 0xFFFFFFFFu; });
    const AlignCase cases[] = {
        {"aligned", "\"align\": true", 0, 12, 12, 0},
        {"upright", "\"align\": false", 12, 0, 0, 12},
        {"aligned and turned", "\"align\": true, \"angle\": 90", 12, 0, 0, 12},
    };
    for (const AlignCase& c : cases) {
        std::string path = Write(std::string(c.name) + ".json", std::string("{\"duration\": 1, \"emitters\": [{\"burst\": 1, "
            "\"lifetime\": 1, \"image\": \"bar.png\", \"startSize\": 32, \"speed\": 600, \"direction\": 90, ") + c.keys + "}]}");
        int handle = PlayEffect(path, {960, 500});
        PlatformClear();
        UpdateEffects();                    // 10 px down
        EXPECT_TRUE(Near(PixelAt(960 + c.alongX, 510 + c.alongY), 0xFFFFFF)) << c.name;
        EXPECT_EQ(PixelAt(960 + c.acrossX, 510 + c.acrossY), 0u) << c.name;
        StopEffect(handle, false);
    }
}

struct StretchCase {
    const char* name;
    const char* keys;
    int alongX, alongY;                     // a pixel along its travel, past its unstretched half width of 4
    int acrossX, acrossY;                   // one across it, past its half height of 4
    bool alongDrawn;
};

// A stretched 8 px square is drawn longer along its travel by the way it goes in its stretch (600
// px/s for 0.05 s: 30 px more, 19 px each way), turned to its travel; unstretched it stays 8 px.
TEST_F(DrawnEffects, StretchedParticlesLengthenAlongTheirTravel) {
    WritePng(scratch + "/square.png", 8, 8, [](int) { return 0xFFFFFFFFu; });
    const StretchCase cases[] = {
        {"right, stretched", "\"direction\": 0, \"stretch\": 0.05", 16, 0, 0, 7, true},
        {"right, not stretched", "\"direction\": 0", 16, 0, 0, 7, false},
        {"down, stretched", "\"direction\": 90, \"stretch\": 0.05", 0, 16, 7, 0, true},
        {"behind it too", "\"direction\": 0, \"stretch\": 0.05", -16, 0, 0, -7, true},
        {"slowed by the speed curve", "\"direction\": 0, \"stretch\": 0.05, \"speedCurve\": 0.2", 16, 0, 0, 7, false},
    };
    for (const StretchCase& c : cases) {
        std::string path = Write(std::string(c.name) + ".json", std::string("{\"duration\": 1, \"emitters\": [{\"burst\": 1, "
            "\"lifetime\": 1, \"image\": \"square.png\", \"startSize\": 8, \"speed\": 600, ") + c.keys + "}]}");
        int handle = PlayEffect(path, {960, 500});
        ASSERT_NE(handle, -1) << c.name;
        PlatformClear();
        UpdateEffects();
        int x = 960, y = 500;                // where it is after one step, 10 px on (2 px with the curve)
        bool slowed = std::string(c.keys).find("speedCurve") != std::string::npos;
        (c.alongY != 0 ? y : x) += slowed ? 2 : 10;
        EXPECT_EQ(static_cast<bool>(Near(PixelAt(x + c.alongX, y + c.alongY), 0xFFFFFF)), c.alongDrawn) << c.name;
        EXPECT_TRUE(Near(PixelAt(x, y), 0xFFFFFF)) << c.name;
        EXPECT_EQ(PixelAt(x + c.acrossX, y + c.acrossY), 0u) << c.name;
        StopEffect(handle, false);
    }
}

// A hue turn keeps saturation and value: a white particle stays white however far it turns, and
// a full red turned less than 60 degrees keeps red full and mixes in one other channel only;
// brightness scales grey evenly.
TEST_F(DrawnEffects, HueAndBrightnessVariationKeepGreyGrey) {
    const struct { const char* keys; int x; } cases[] = {
        {"\"colour\": \"#ffffff\", \"hueVariation\": 180", 400},
        {"\"colour\": \"#808080\", \"hueVariation\": 90, \"brightnessVariation\": 0.5", 800},
        {"\"colour\": \"#ff0000\", \"hueVariation\": 60", 1200},
    };
    for (const auto& c : cases) {
        std::string path = Write("hue" + std::to_string(c.x) + ".json", std::string("{\"duration\": 1, \"seed\": 3, \"emitters\": "
                                 "[{\"burst\": 1, \"lifetime\": 1, \"startSize\": 30, ") + c.keys + "}]}");
        ASSERT_NE(PlayEffect(path, {static_cast<float>(c.x), 500}), -1) << c.keys;
    }
    UpdateEffects();
    EXPECT_TRUE(Near(PixelAt(400, 500), 0xFFFFFF));
    uint32_t grey = PixelAt(800, 500);
    int red = grey >> 16 & 0xFF, green = grey >> 8 & 0xFF, blue = grey & 0xFF;
    EXPECT_TRUE(std::abs(red - green) <= 1 && std::abs(green - blue) <= 1) << std::hex << grey;
    EXPECT_GE(red, 0x40);
    EXPECT_LE(red, 0xC0);
    uint32_t turned = PixelAt(1200, 500);
    EXPECT_GE(turned >> 16 & 0xFF, 0xFCu) << std::hex << turned;
    EXPECT_LE(std::min(turned >> 8 & 0xFF, turned & 0xFF), 3u) << std::hex << turned;
    EXPECT_NE(turned, 0xFF0000u) << "turned by the seeded draw, not left alone";
}

}  // namespace
