// SPDX-License-Identifier: Zlib
// Sounds through the sound cache on the real mixer (SDL's dummy output, which mixes in real time):
// loading once, looping, the three buffers taken in turn, stop, failed loads and their retries,
// byte-exact keys, and the silent fallback when no audio device opens.
#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>
#include <cstdlib>
#include <functional>
#include <string>
#include "framework/framework.h"
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"

namespace {

// Plays one short tone through PlaySound and StopSound and judges the result by the platform's
// probes: load attempts, copies playing, and each buffer's position in milliseconds. The Sounds
// fixture starts the platform and empties the cache before a case, then releases the sounds before
// ending the platform. Positions advance in real time, so cases poll with WaitFor before comparing
// them. The last two tests go without the fixture, because one needs a driver name set before the
// start and the other needs no start at all.
const AssetPath tone = "tests/fixtures/tone.mp3";      // 0.5 s, 440 Hz
constexpr int toneMilliseconds = 500;

// Waits (up to a generous limit) until the condition holds; the mixer runs on its own thread.
bool WaitFor(const std::function<bool()>& condition) {
    // At most 5000 / 5 = 1000 polls; a delay can oversleep, so the real limit may be somewhat
    // longer.
    constexpr int limitMilliseconds = 5000, stepMilliseconds = 5;
    for (int waited = 0; waited < limitMilliseconds; waited += stepMilliseconds) {
        if (condition()) return true;
        SDL_Delay(stepMilliseconds);
    }
    // One last check, since the condition may have come true during the final delay.
    return condition();
}

void CopyFile(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        platformCountsMixedBytes = true;        // where each copy is, read by the cases
        PlatformSetWindowed(true);
        PlatformSetWindowSize(320, 180);
        // A fatal failure here makes GoogleTest skip the case's body, but TearDown still runs.
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        // Handles cached by an earlier case belong to a platform run that has ended, so each case
        // starts with no entries.
        ClearSoundCache();
    }
    void TearDown() override {
        PlatformReleaseAllSounds();
        PlatformEnd();
    }
};

TEST_F(Sounds, FirstPlayLoadsOnceAndLoopsPastTheEnd) {
    // The counter runs on across cases, so only differences from this value are compared.
    int before = PlatformSoundLoadAttempts();
    PlaySound(tone);
    EXPECT_EQ(PlatformSoundLoadAttempts(), before + 1);
    ASSERT_EQ(soundCache.size(), 1u);
    ResourceHandle handle = FindSound(tone);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 1);
    // The position does not wrap at the loop: 500 + 200 = 700 ms can only be passed by a copy that
    // went round at least once.
    EXPECT_TRUE(WaitFor([&] { return PlatformSoundBufferPosition(handle, 0) > toneMilliseconds + 200; }));
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 1) << "a looping sound does not end";

    PlaySound(tone);                            // a second copy alongside, from the start
    EXPECT_EQ(PlatformSoundLoadAttempts(), before + 1);
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 2);
    EXPECT_LT(PlatformSoundBufferPosition(handle, 1), PlatformSoundBufferPosition(handle, 0));
    StopSound(tone);
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 0);

    PlaySound(tone);                            // after a stop: one copy again, from the start
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 1);
    // The turn survives a stop: the two earlier plays took buffers 0 and 1, so this one takes
    // buffer 2, and buffer 0 reports -1 because it is idle.
    EXPECT_EQ(PlatformSoundBufferPosition(handle, 0), -1);
    EXPECT_GE(PlatformSoundBufferPosition(handle, 2), 0);
    EXPECT_LT(PlatformSoundBufferPosition(handle, 2), toneMilliseconds);
}

TEST_F(Sounds, FourthPlayRestartsTheFirstCopyOnly) {
    PlaySound(tone);
    ResourceHandle handle = FindSound(tone);
    ASSERT_NE(handle, -1);
    // The head start separates the copies: the first is at 300 ms or more when the others start,
    // so it stays clearly ahead of the second.
    ASSERT_TRUE(WaitFor([&] { return PlatformSoundBufferPosition(handle, 0) >= 300; }));
    PlaySound(tone);
    PlaySound(tone);
    ASSERT_TRUE(WaitFor([&] { return PlatformSoundBufferPosition(handle, 2) >= 150; }));
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 3);
    // Taken before the fourth play as baselines: a restarted copy falls below them, an untouched
    // one can only stay or grow.
    int second = PlatformSoundBufferPosition(handle, 1);
    int third = PlatformSoundBufferPosition(handle, 2);
    EXPECT_GT(PlatformSoundBufferPosition(handle, 0), second);

    PlaySound(tone);
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 3);
    int restarted = PlatformSoundBufferPosition(handle, 0);
    EXPECT_LT(restarted, second) << "the first copy starts again from the beginning";
    EXPECT_GE(PlatformSoundBufferPosition(handle, 1), second) << "the second copy plays on";
    EXPECT_GE(PlatformSoundBufferPosition(handle, 2), third) << "the third copy plays on";
}

TEST_F(Sounds, TheBufferCountIsHonoured) {
    // Loaded straight from the platform with one buffer instead of through the cache, so the
    // second play has to reuse buffer 0.
    int single = PlatformLoadSound(tone.c_str(), 1, -1);
    ASSERT_NE(single, -1);
    PlatformPlaySound(single, 3, 1);
    // Once 100 ms have passed, a position below 100 after the next play proves a restart; an
    // ignored play would leave it higher.
    ASSERT_TRUE(WaitFor([&] { return PlatformSoundBufferPosition(single, 0) >= 100; }));
    PlatformPlaySound(single, 3, 1);
    EXPECT_EQ(PlatformSoundPlayingCount(single), 1);
    EXPECT_LT(PlatformSoundBufferPosition(single, 0), 100);
    EXPECT_EQ(PlatformSoundBufferPosition(single, 1), -1);
}

TEST_F(Sounds, StopOfAnUnknownPathAddsNothing) {
    int before = PlatformSoundLoadAttempts();
    StopSound("data\\never_played.mp3");
    EXPECT_TRUE(soundCache.empty());
    EXPECT_EQ(PlatformSoundLoadAttempts(), before);
}

TEST_F(Sounds, MissingFileIsRetriedOnEveryPlayAndReplacedWhenItAppears) {
    // The process id keeps test programs running at the same time off each other's file.
    std::string late = "/tmp/brisk2d-sound-" + std::to_string(getpid()) + ".mp3";
    int before = PlatformSoundLoadAttempts();
    PlaySound(late);
    PlaySound(late);
    StopSound(late);
    // One attempt for each of the two plays; the stop makes none.
    EXPECT_EQ(PlatformSoundLoadAttempts(), before + 2);
    ASSERT_EQ(soundCache.size(), 1u);
    // The failure is remembered as -1 under the path, and that value does not block a later
    // attempt.
    EXPECT_EQ(soundCache.at(late), -1);

    CopyFile(tone, late);
    PlaySound(late);
    // The third attempt finds the file, and its handle replaces the -1 in the same entry, so the
    // cache still holds one key.
    EXPECT_EQ(PlatformSoundLoadAttempts(), before + 3);
    ResourceHandle handle = FindSound(late);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 1);
    PlaySound(late);
    EXPECT_EQ(PlatformSoundLoadAttempts(), before + 3);
    EXPECT_EQ(soundCache.size(), 1u);
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 2);
    std::remove(late.c_str());
}

TEST_F(Sounds, KeysAreByteExactWhileFilesResolve) {
    const AssetPath spellings[] = {"tests/fixtures/tone.mp3", "tests//fixtures/tone.mp3", "tests\\fixtures\\tone.mp3"};
    for (const AssetPath& path : spellings) PlaySound(path);
    ASSERT_EQ(soundCache.size(), 3u);
    for (const AssetPath& path : spellings) {
        ASSERT_NE(FindSound(path), -1) << path;
        // Each spelling has a sound of its own; a shared one would count three copies here.
        EXPECT_EQ(PlatformSoundPlayingCount(FindSound(path)), 1) << path;
    }
    StopSound(spellings[1]);
    EXPECT_EQ(PlatformSoundPlayingCount(FindSound(spellings[0])), 1);
    EXPECT_EQ(PlatformSoundPlayingCount(FindSound(spellings[1])), 0);
}

TEST(SoundsWithoutDevice, FallBackToSilentOutput) {
    // SDL reads this variable when audio is opened, so it must be set before PlatformStart.
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    platformCountsMixedBytes = true;
    PlatformSetWindowed(true);
    ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
    ClearSoundCache();
    PlaySound(tone);
    ResourceHandle handle = FindSound(tone);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 1);
    EXPECT_TRUE(WaitFor([&] { return PlatformSoundBufferPosition(handle, 0) > 100; })) << "the silent output mixes";
    StopSound(tone);
    EXPECT_EQ(PlatformSoundPlayingCount(handle), 0);
    PlatformReleaseAllSounds();
    PlatformEnd();
}

TEST(SoundsWithoutKit, LoadNothing) {
    // The platform is not running here, so the play counts one failed attempt and stores -1, and
    // the stop adds nothing.
    ClearSoundCache();
    int before = PlatformSoundLoadAttempts();
    PlaySound(tone);
    StopSound(tone);
    EXPECT_EQ(PlatformSoundLoadAttempts(), before + 1);
    ASSERT_EQ(soundCache.size(), 1u);
    EXPECT_EQ(FindSound(tone), -1);
    EXPECT_EQ(PlatformPlaySound(-1, 3, 1), -1);
    EXPECT_EQ(PlatformStopSound(-1), -1);
}

}  // namespace
