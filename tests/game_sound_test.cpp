// game_sound_test.cpp - which sounds the scene changes leave playing, asked of the real mixer on
// SDL's dummy audio output. The sounds are short generated clips written under the game's own
// file names in a scratch working directory (the loader decodes by content, not by name).
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>
#include "game/game.h"
#include "platform/platform.h"

namespace {

const AssetPath musicPath = "data\\stage2_bgm.mp3";
const AssetPath windPath = "data\\wind_se.mp3";
const AssetPath hitPath = "data\\dageki6.mp3";

// A quarter second of a quiet 16-bit mono tone as a WAV file.
void WriteClip(const std::filesystem::path& path, double frequency) {
    constexpr int rate = 22050, samples = rate / 4;
    std::vector<int16_t> data(samples);
    for (int i = 0; i < samples; ++i) data[i] = static_cast<int16_t>(2000 * std::sin(2 * M_PI * frequency * i / rate));
    const uint32_t dataBytes = samples * 2;
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    out << "RIFF" << u32(36 + dataBytes) << "WAVE" << "fmt " << u32(16) << u16(1) << u16(1) << u32(rate)
        << u32(rate * 2) << u16(2) << u16(16) << "data" << u32(dataBytes);
    out.write(reinterpret_cast<const char*>(data.data()), dataBytes);
}

// One frame as the frame loop runs it: the snapshot keeps last frame's keys, then the keys held now.
void Frame(std::initializer_list<KeyCode> held = {}) {
    std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
    std::memset(currentKeys, 0, sizeof currentKeys);
    for (KeyCode key : held) currentKeys[key] = 1;
    GameFrame();
}

int Playing(const AssetPath& path) { return PlatformSoundPlayingCount(FindSound(path)); }

// From the title: start a throw and let the ball leave the Charge scene on the next update.
void IntoBreak() {
    Frame({KeyZ});
    chargeTimer = 0.0f;
    chargeBallPosition.x = 1920.0f;
    Frame();
}

// From Break: let the last target reach the left edge on the next update.
void EndBreak() {
    targetPositions[targetCount - 1].x = 30.0f;
    Frame();
}

// The last throw of a game, from the title to the result screen.
void IntoResult() {
    IntoBreak();
    roundCount = 5;
    EndBreak();
}

// A way through the scenes from the title, and the sounds playing at its end.
struct SoundCase {
    const char* name;
    std::function<void()> script;
    SceneId scene;
    int music;
    int wind;
    int hit;
};

void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.name; }

// The kit started on the dummy audio output in a scratch directory holding the three clips, and
// the title entered as start-up enters it.
class ScratchKit : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brisk-sounds-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        previousDirectory = std::filesystem::current_path();
        std::filesystem::create_directory(directory / "data");
        WriteClip(directory / "data" / "stage2_bgm.mp3", 440);
        WriteClip(directory / "data" / "wind_se.mp3", 220);
        WriteClip(directory / "data" / "dageki6.mp3", 880);
        std::filesystem::current_path(directory);
        PlatformSetWindowed(true);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        PlatformSetDrawTargetBackBuffer();

        ChangeScene(Title);             // as start-up does
    }
    void TearDown() override {
        PlatformReleaseAllImages();
        PlatformReleaseAllFonts();
        PlatformReleaseAllSounds();
        PlatformEnd();
        std::filesystem::current_path(previousDirectory);
        std::filesystem::remove_all(directory);
    }

    std::filesystem::path directory;
    std::filesystem::path previousDirectory;
};

class SceneSounds : public ScratchKit, public testing::WithParamInterface<SoundCase> {};

TEST_P(SceneSounds, LeaveTheRightSoundsPlaying) {
    const SoundCase& c = GetParam();
    Frame();
    c.script();
    EXPECT_EQ(currentScene, c.scene);
    EXPECT_EQ(Playing(musicPath), c.music);
    EXPECT_EQ(Playing(windPath), c.wind);
    EXPECT_EQ(Playing(hitPath), c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneSounds,
    testing::Values(
        SoundCase{"TitleAtStart", [] {}, Title, 1, 0, 0},
        SoundCase{"TitleAgain", [] { ChangeScene(Title); }, Title, 1, 0, 0},
        SoundCase{"TitleS", [] { Frame({KeyS}); }, Score, 1, 0, 0},
        SoundCase{"ScoreT", [] { Frame({KeyS}); Frame({KeyT}); }, Title, 1, 0, 0},
        SoundCase{"TitleZ", [] { Frame({KeyZ}); }, Charge, 0, 1, 0},
        SoundCase{"ChargeAgain", [] { Frame({KeyZ}); ChangeScene(Charge); }, Charge, 0, 1, 0},
        SoundCase{"TitleZAndS", [] { Frame({KeyZ, KeyS}); }, Score, 0, 1, 0},
        SoundCase{"InBreak", [] { IntoBreak(); }, Break, 0, 2, 1},
        SoundCase{"BreakAgain", [] { IntoBreak(); ChangeScene(Break); }, Break, 0, 2, 1},
        SoundCase{"NextThrow", [] { IntoBreak(); EndBreak(); }, Charge, 0, 1, 0},
        SoundCase{"Result", [] { IntoResult(); }, Result, 1, 0, 0},
        SoundCase{"ResultT", [] { IntoResult(); Frame({KeyT}); }, Title, 1, 0, 0},
        SoundCase{"ResultR", [] { IntoResult(); Frame({KeyR}); }, Charge, 0, 1, 0},
        SoundCase{"ResultTAndR", [] { IntoResult(); Frame({KeyT, KeyR}); }, Charge, 0, 1, 0}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// Equal paths are one cache entry: the three music names share one sound, as do the two winds.
TEST_F(ScratchKit, ThreeSoundsForSixNames) {
    Frame();
    IntoBreak();
    EndBreak();
    EXPECT_EQ(soundCache.size(), 3u);
    for (const AssetPath& path : {musicPath, windPath, hitPath}) EXPECT_NE(FindSound(path), -1) << path;
}

}  // namespace
