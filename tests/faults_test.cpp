// SPDX-License-Identifier: Zlib
// faults_test.cpp - what a player meets when the machine or the files are not what the game
// expects: no audio device, no data/ at all, and data files that are truncated, empty or not what
// their name says. Each case starts the framework on the real kit (offscreen video) and walks the
// game through every scene; the game keeps running, and only what it could not load is missing:
// that image draws nothing (the grey clear shows), that sound plays on no buffer.
// No display and a blocked capture directory are covered in shell_test and capture_test.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include "game/game.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "tests/support/read_back.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

const AssetPath musicPath = "data\\stage2_bgm.mp3";
const AssetPath windPath = "data\\wind_se.mp3";
const AssetPath hitPath = "data\\dageki6.mp3";
const AssetPath titleBackPath = "data//title.png";
const AssetPath ballPath = "data\\ball2.png";
constexpr size_t gameImageCount = 19;           // every image some scene draws
constexpr size_t gameSoundCount = 3;
constexpr Uint32 clearGrey = 0x808080;

// One frame as the loop runs it, with key (0 for none) the only key down.
void Frame(KeyCode key) {
    PlatformPumpMessages();
    std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
    std::memset(currentKeys, 0, sizeof currentKeys);
    if (key != 0) currentKeys[key] = 1;
    PlatformSetBackgroundColour(128, 128, 128, 0);
    PlatformClear();
    GameFrame();
    UpdateEffects();
    PlatformPresent();
}

// The long stretches of a throw, skipped through the game's own values.
void SkipToTheRoll() {
    chargeTimer = 0;
    chargeBallPosition.x = 1800;                // out of the screen after 25 updates
}
void EndTheLastThrow() {
    roundCount = 5;
    targetPositions[targetCount - 1].x = 0;     // past the left edge on the next update
}

// The walk: a key on the step's first frame, Space hammered on every other Charge frame, and the
// sound buffers playing at the step's end when every file is good.
struct Step {
    const char* name;
    KeyCode key;
    void (*shortcut)();                         // run before the step, or null
    int frames;
    SceneId scene;                              // where the step ends
    int music, wind, hit;
};
const Step walk[] = {
    {"title", 0, nullptr, 10, Title, 1, 0, 0},
    {"score", KeyS, nullptr, 10, Score, 1, 0, 0},
    {"back to title", KeyT, nullptr, 10, Title, 1, 0, 0},
    {"charge", KeyZ, nullptr, 20, Charge, 0, 1, 0},
    {"roll into break", 0, SkipToTheRoll, 30, Break, 0, 2, 1},
    {"break the targets", 0, nullptr, 60, Break, 0, 2, 1},      // the first breaks after ~53 updates
    {"result", 0, EndTheLastThrow, 10, Result, 1, 0, 0},
    {"retry", KeyR, nullptr, 10, Charge, 0, 1, 0},
};

// The back buffer as 0xRRGGBB.
struct Screen {
    std::vector<Uint32> pixels = std::vector<Uint32>(1920 * 1080);
    Screen() : pixels(ReadPicture()) {}
    Uint32 At(int x, int y) const { return pixels[static_cast<size_t>(y) * 1920 + x] & 0xFFFFFF; }
};

// Pixels other than the clear grey inside and outside the box (left, top, right, bottom).
struct Painted {
    int inside = 0, outside = 0;
};
Painted CountPainted(const Screen& screen, int left, int top, int right, int bottom) {
    Painted painted;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            if (screen.At(x, y) != clearGrey)
                ++(x >= left && x < right && y >= top && y < bottom ? painted.inside : painted.outside);
    return painted;
}

// No image at all: only the text, which comes from the system's fonts, is drawn.
void OnlyTextDrawn(const Step& step) {
    Screen screen;
    Painted painted = step.scene == Title   ? CountPainted(screen, 0, 0, 1200, 64)      // the caption
                      : step.scene == Score ? CountPainted(screen, 680, 500, 1300, 570) // the prompt
                                            : CountPainted(screen, 0, 0, 0, 0);
    EXPECT_EQ(painted.outside, 0) << step.name;
    if (step.scene == Title || step.scene == Score) {
        EXPECT_GT(painted.inside, 0) << step.name;
    }
}

// The title's background is gone, so the grey shows around its two choices, which draw.
void TitleBackgroundMissing(const Step& step) {
    if (step.scene != Title) return;
    Screen screen;
    EXPECT_EQ(screen.At(1900, 1060), clearGrey) << step.name;
    EXPECT_NE(screen.At(680, 785), clearGrey) << step.name << ": the start choice";
}

// Copies the game's data/ with a truncated PNG, an empty PNG and an MP3 of garbage.
void DamagedCopy() {
    fs::copy(fs::path(BRISK_SOURCE_DIR) / "data", "data");
    fs::resize_file("data/title.png", fs::file_size("data/title.png") / 2);
    fs::resize_file("data/ball2.png", 0);
    std::ofstream garbage("data/stage2_bgm.mp3", std::ios::binary | std::ios::trunc);
    for (int line = 0; line < 4000; ++line) garbage << "not a sound, line " << line << "\n";
}

void NoAudioDriver() { setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1); }

// Without a device the mixer runs on SDL's dummy output: everything as usual, nothing heard.
void SilentOutput(const Step& step) {
    const char* driver = SDL_GetCurrentAudioDriver();
    EXPECT_STREQ(driver != nullptr ? driver : "none", "dummy") << step.name;
}

struct Fault {
    const char* name;
    bool scratch;                               // run in an empty working directory
    void (*prepare)();                          // in that directory, before start-up
    bool allBroken;                             // no file loads
    std::set<AssetPath> broken;                 // these files do not load
    void (*checkStep)(const Step&);             // after each step, or null
};
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class Faults : public testing::TestWithParam<Fault> {
protected:
    void SetUp() override {
        original = fs::current_path();
        if (!GetParam().scratch) return;
        scratch = MakeScratchDirectory("faults");
        ASSERT_FALSE(scratch.empty());
        fs::current_path(scratch);
    }
    void TearDown() override {
        fs::current_path(original);
        std::error_code ignored;
        if (!scratch.empty()) fs::remove_all(scratch, ignored);
    }
    bool Loads(const AssetPath& path) const {
        return !GetParam().allBroken && GetParam().broken.count(path) == 0;
    }
    fs::path original, scratch;
};

TEST_P(Faults, GameRunsThroughEveryScene) {
    const Fault& fault = GetParam();
    if (fault.prepare != nullptr) fault.prepare();
    InitializeFramework();
    ASSERT_FALSE(frameworkStartFailed) << PlatformStartError();
    ChangeScene(Title);
    auto playing = [](const AssetPath& path) { return PlatformSoundPlayingCount(FindSound(path)); };
    for (const Step& step : walk) {
        if (step.shortcut != nullptr) step.shortcut();
        for (int frame = 0; frame < step.frames; ++frame)
            Frame(frame == 0 ? step.key : currentScene == Charge && frame % 2 == 1 ? KeySpace : 0);
        ASSERT_EQ(currentScene, step.scene) << step.name;
        EXPECT_EQ(playing(musicPath), Loads(musicPath) ? step.music : 0) << step.name;
        EXPECT_EQ(playing(windPath), Loads(windPath) ? step.wind : 0) << step.name;
        EXPECT_EQ(playing(hitPath), Loads(hitPath) ? step.hit : 0) << step.name;
        if (fault.checkStep != nullptr) fault.checkStep(step);
    }
    EXPECT_EQ(textureCache.size(), gameImageCount);
    EXPECT_EQ(soundCache.size(), gameSoundCount);
    for (const auto& [path, handle] : textureCache) EXPECT_EQ(handle != -1, Loads(path)) << path;
    for (const auto& [path, handle] : soundCache) EXPECT_EQ(handle != -1, Loads(path)) << path;
    EXPECT_EQ(ShutdownFramework(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Faults,
    testing::Values(Fault{"NoAudioDevice", false, NoAudioDriver, false, {}, SilentOutput},
                    Fault{"DataMissing", true, nullptr, true, {}, OnlyTextDrawn},
                    Fault{"CorruptFiles", true, DamagedCopy, false, {titleBackPath, ballPath, musicPath},
                          TitleBackgroundMissing}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

}  // namespace
