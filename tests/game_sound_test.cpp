// SPDX-License-Identifier: Zlib
// game_sound_test.cpp - what each scene change does to each sound, asked of the real mixer on
// SDL's dummy audio output: which copies (buffers) play, which start again from the beginning and
// which stop. The sounds are short generated clips written under the game's own file names in a
// scratch working directory (the loader decodes by content, not by name). Then a whole game of the
// real sounds, recorded through SDL's disk output, must never reach full scale.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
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
#include "platform/internal.h"
#include "platform/probes.h"
#include "tests/support/scratch.h"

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

// Waits (up to a generous limit) until the condition holds; the mixer runs on its own thread.
bool WaitFor(const std::function<bool()>& condition) {
    constexpr int limitMilliseconds = 5000, stepMilliseconds = 5;
    for (int waited = 0; waited < limitMilliseconds; waited += stepMilliseconds) {
        if (condition()) return true;
        SDL_Delay(stepMilliseconds);
    }
    return condition();
}

constexpr int buffersPerSound = 3;

// Milliseconds each buffer of the sound has played since it started, -1 where it is silent.
std::vector<int> Positions(const AssetPath& path) {
    std::vector<int> positions;
    for (int buffer = 0; buffer < buffersPerSound; ++buffer)
        positions.push_back(PlatformSoundBufferPosition(FindSound(path), buffer));
    return positions;
}

// The title as start-up enters it, drawn once.
void StartUp() {
    ChangeScene(Title);
    Frame();
}

// In Charge: the ball leaves on the next update.
void LetBallLeave() {
    chargeTimer = 0.0f;
    chargeBallPosition.x = 1920.0f;
}

// In Break: the last target reaches the left edge on the next update.
void LetThrowEnd() { targetPositions[targetCount - 1].x = 30.0f; }

// From the title into the first Break scene.
void IntoBreak() {
    StartUp();
    Frame({KeyZ});
    LetBallLeave();
    Frame();
}

// The last throw of a game, from the title to the result screen.
void IntoResult() {
    IntoBreak();
    roundCount = 5;
    LetThrowEnd();
    Frame();
}

// From the title, Z and S in one frame and then T, as often as asked: each time another copy of
// the wind is left playing on the title.
void WindAcrossTheMenus(int times) {
    for (int time = 0; time < times; ++time) {
        Frame({KeyZ, KeyS});
        Frame({KeyT});
    }
}

// A way to a scene, one scene change from there, and each sound's buffers after the change:
// the playing buffers by number, "*" marking those the change started from the beginning. A
// buffer left out is silent; a number without "*" plays on from where it was.
struct SoundCase {
    const char* name;
    std::function<void()> before;
    std::function<void()> change;
    SceneId scene;                                  // current after the change
    const char* music;                              // "data\\stage2_bgm.mp3"
    const char* wind;                               // "data\\wind_se.mp3"
    const char* hit;                                // "data\\dageki6.mp3"
};

void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.name; }

// The kit started on the dummy audio output in a scratch directory holding the three clips.
class ScratchKit : public testing::Test {
protected:
    void SetUp() override {
        directory = MakeScratchDirectory("sounds");
        ASSERT_FALSE(directory.empty());
        previousDirectory = std::filesystem::current_path();
        std::filesystem::create_directory(directory / "data");
        WriteClip(directory / "data" / "stage2_bgm.mp3", 440);
        WriteClip(directory / "data" / "wind_se.mp3", 220);
        WriteClip(directory / "data" / "dageki6.mp3", 880);
        std::filesystem::current_path(directory);
        platformCountsMixedBytes = true;        // where each copy is, read by the cases
        PlatformSetWindowed(true);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        PlatformSetDrawTargetBackBuffer();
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

// Each copy has played a while before the change, so a copy the change starts again from the
// beginning shows a position below the one it had; a copy left alone shows one at least as high.
TEST_P(SceneSounds, PlayRestartAndStopTheRightCopies) {
    const SoundCase& c = GetParam();
    const AssetPath paths[] = {musicPath, windPath, hitPath};
    c.before();
    constexpr int playedBeforeMilliseconds = 500;
    ASSERT_TRUE(WaitFor([&] {
        for (const AssetPath& path : paths)
            for (int position : Positions(path))
                if (position != -1 && position < playedBeforeMilliseconds) return false;
        return true;
    }));
    std::vector<int> before[3];
    for (int sound = 0; sound < 3; ++sound) before[sound] = Positions(paths[sound]);

    c.change();

    EXPECT_EQ(currentScene, c.scene);
    const char* expected[] = {c.music, c.wind, c.hit};
    for (int sound = 0; sound < 3; ++sound) {
        std::vector<int> after = Positions(paths[sound]);
        std::string heard;
        for (int buffer = 0; buffer < buffersPerSound; ++buffer) {
            if (after[buffer] == -1) continue;
            bool restarted = before[sound][buffer] == -1 || after[buffer] < before[sound][buffer];
            heard += (heard.empty() ? "" : " ") + std::to_string(buffer) + (restarted ? "*" : "");
        }
        EXPECT_EQ(heard, expected[sound]) << paths[sound];
    }
}

// Buffers are taken in turn per sound, from 0, starting at the process's first play of it.
INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneSounds,
    testing::Values(
        // The menus: only the title music; S leaves it alone, T starts it again from the beginning.
        SoundCase{"StartUp", [] {}, [] { ChangeScene(Title); }, Title, "0*", "", ""},
        SoundCase{"TitleAgain", StartUp, [] { ChangeScene(Title); }, Title, "0", "", ""},
        SoundCase{"TitleS", StartUp, [] { Frame({KeyS}); }, Score, "0", "", ""},
        SoundCase{"ScoreT", [] { StartUp(); Frame({KeyS}); }, [] { Frame({KeyT}); }, Title, "1*", "", ""},
        // A throw: the wind of Charge plays on into Break beside a second copy and the hit.
        SoundCase{"TitleZ", StartUp, [] { Frame({KeyZ}); }, Charge, "", "0*", ""},
        SoundCase{"ChargeAgain", [] { StartUp(); Frame({KeyZ}); }, [] { ChangeScene(Charge); }, Charge, "", "0", ""},
        SoundCase{"ChargeToBreak", [] { StartUp(); Frame({KeyZ}); LetBallLeave(); }, [] { Frame(); }, Break, "",
                  "0 1*", "0*"},
        SoundCase{"BreakAgain", IntoBreak, [] { ChangeScene(Break); }, Break, "", "0 1", "0"},
        SoundCase{"BreakToCharge", [] { IntoBreak(); LetThrowEnd(); }, [] { Frame(); }, Charge, "", "2*", ""},
        // The fourth play of the wind takes its first buffer again.
        SoundCase{"SecondBreak", [] { IntoBreak(); LetThrowEnd(); Frame(); LetBallLeave(); }, [] { Frame(); },
                  Break, "", "0* 2", "1*"},
        SoundCase{"BreakToResult", [] { IntoBreak(); roundCount = 5; LetThrowEnd(); }, [] { Frame(); }, Result,
                  "1*", "", ""},
        SoundCase{"ResultT", IntoResult, [] { Frame({KeyT}); }, Title, "2*", "", ""},
        SoundCase{"ResultR", IntoResult, [] { Frame({KeyR}); }, Charge, "", "2*", ""},
        SoundCase{"ResultTAndR", IntoResult, [] { Frame({KeyT, KeyR}); }, Charge, "", "2*", ""},
        // Z and S in one frame: the wind starts and nothing stops it until a Break scene ends.
        SoundCase{"TitleZAndS", StartUp, [] { Frame({KeyZ, KeyS}); }, Score, "", "0*", ""},
        SoundCase{"ScoreTWithWind", [] { StartUp(); Frame({KeyZ, KeyS}); }, [] { Frame({KeyT}); }, Title, "1*",
                  "0", ""},
        SoundCase{"TitleZWithWind", [] { StartUp(); WindAcrossTheMenus(1); }, [] { Frame({KeyZ}); }, Charge, "",
                  "0 1*", ""},
        SoundCase{"BreakWithThreeWinds", [] { StartUp(); WindAcrossTheMenus(1); Frame({KeyZ}); LetBallLeave(); },
                  [] { Frame(); }, Break, "", "0 1 2*", "0*"},
        // The fourth play of the wind restarts the copy that is still playing in its first buffer.
        SoundCase{"BreakWithFourthWind", [] { StartUp(); WindAcrossTheMenus(2); Frame({KeyZ}); LetBallLeave(); },
                  [] { Frame(); }, Break, "", "0* 1 2", "0*"}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// Equal paths are one cache entry: the three music names share one sound, as do the two winds.
TEST_F(ScratchKit, ThreeSoundsForSixNames) {
    IntoBreak();
    LetThrowEnd();
    Frame();
    EXPECT_EQ(soundCache.size(), 3u);
    for (const AssetPath& path : {musicPath, windPath, hitPath}) EXPECT_NE(FindSound(path), -1) << path;
}

// ---- a whole game as heard ---------------------------------------------------------------------

std::atomic<long> framesMixed{0};               // sample frames the mixer has handed to the output

void CountMixedFrames(void*, Uint8*, int length) { framesMixed += length / 4; }

// One update as the frame loop runs it, without the draw: no draw plays or stops a sound.
void Update(std::initializer_list<KeyCode> held = {}) {
    std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
    std::memset(currentKeys, 0, sizeof currentKeys);
    for (KeyCode key : held) currentKeys[key] = 1;
    UpdateScene();
}

// A whole game of the real sounds (Space hammered in every Charge scene), recorded through SDL's
// disk output, which mixes faster than real time by SDL_DISKAUDIODELAY. Each update waits for
// the mix to reach its time at 60 frames a second, so the sounds start where a real game starts
// them, give or take a mixer chunk. The recording goes to $SDL_DISKAUDIOFILE when that is set
// (and is kept there), else to a scratch file.
TEST(WholeGameRecording, NeverReachesFullScale) {
    const char* chosen = std::getenv("SDL_DISKAUDIOFILE");
    std::string recording = chosen ? chosen : "/tmp/brisk-mix-" + std::to_string(getpid()) + ".raw";
    struct RemovedAtEnd {
        std::string path;                       // empty: keep the file
        ~RemovedAtEnd() { if (!path.empty()) std::filesystem::remove(path); }
    } scratch{chosen ? "" : recording};
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 0);       // a 23 ms chunk each millisecond
    PlatformSetWindowed(true);
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    ASSERT_EQ(rate, 44100);
    ASSERT_EQ(format, AUDIO_S16LSB);
    ASSERT_EQ(channels, 2);
    Mix_SetPostMix(CountMixedFrames, nullptr);

    constexpr long framesPerUpdate = 44100 / 60;
    constexpr int menuUpdates = 60;             // a menu is shown this long before its key
    ChangeScene(Title);
    int updates = 0, updatesInScene = 0, breaks = 0;
    SceneId last = currentScene;
    while (!(currentScene == Result && updatesInScene == menuUpdates)) {
        const Uint32 stalledAfter = SDL_GetTicks() + 5000;
        while (framesMixed < updates * framesPerUpdate) {
            ASSERT_LT(SDL_GetTicks(), stalledAfter) << "the disk output stopped mixing";
            SDL_Delay(1);
        }
        if (currentScene == Title && updatesInScene == menuUpdates) Update({KeyZ});
        else if (currentScene == Charge && updates % 2 == 0) Update({KeySpace});
        else Update();
        ++updates, ++updatesInScene;
        if (currentScene != last) {
            breaks += currentScene == Break;
            updatesInScene = 0, last = currentScene;
        }
        ASSERT_LT(updates, 20000) << "the game did not end";
    }
    PlatformReleaseAllSounds();
    PlatformEnd();
    EXPECT_EQ(breaks, 5);

    std::vector<int16_t> samples(std::filesystem::file_size(recording) / sizeof(int16_t));
    std::ifstream(recording, std::ios::binary).read(reinterpret_cast<char*>(samples.data()), samples.size() * 2);
    // Each update waited for the mix of the ones before it; the last one's may not have come yet.
    EXPECT_GE(samples.size(), size_t((updates - 1) * framesPerUpdate * 2));
    int fullScale = 0, peak = 0;
    for (int16_t sample : samples) {
        fullScale += sample == INT16_MAX || sample == INT16_MIN;
        peak = std::max(peak, std::abs(int(sample)));
    }
    std::printf("recorded %.1f s of a whole game: peak %.2f dBFS, %d samples at full scale\n",
                samples.size() / 2 / 44100.0, 20 * std::log10(peak / 32768.0), fullScale);
    EXPECT_EQ(fullScale, 0);
}

}  // namespace
