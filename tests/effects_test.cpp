// The playing-effects walk over the real effect runtime on the offscreen renderer: finished
// entries leave the list in the walk that finds them, live ones stay in order and are drawn.
#include <gtest/gtest.h>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"
#include "platform/internal.h"

// True when the 60x60 square of the back buffer around (x, y) holds anything but black.
static bool DrawnNear(float x, float y) {
    constexpr int half = 30;
    std::vector<uint32_t> pixels(4 * half * half);
    SDL_Rect area = {static_cast<int>(x) - half, static_cast<int>(y) - half, 2 * half, 2 * half};
    SDL_RenderReadPixels(platformRenderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 2 * half * 4);
    for (uint32_t pixel : pixels)
        if ((pixel & 0xFFFFFFu) != 0) return true;
    return false;
}

static std::vector<int> Handles() {
    std::vector<int> handles;
    for (const PlayingEffect& effect : playingEffects) handles.push_back(effect.handle);
    return handles;
}

// The kit on the offscreen driver with the runtime started as at start-up, cleared to black.
class RunningEffects : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformSetWindowed(true);
        PlatformSetWindowSize(480, 270);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        InitializeEffects();
        PlatformSetBackgroundColour(0, 0, 0, 0);
        PlatformClear();
    }
    void TearDown() override {
        ShutdownEffects();
        PlatformEnd();
    }
    // Starts a burst and appends it to the list.
    int Add(float x, float y, int lifetime) {
        int handle = EffectPlayBurst(x, y, lifetime);
        EXPECT_NE(handle, -1);
        playingEffects.push_back({handle, {x, y}});
        return handle;
    }
};

TEST_F(RunningEffects, FirstAndLastFinishingTogetherKeepTheMiddleInOrder) {
    int first = Add(200, 300, 1);
    int second = Add(600, 300, 10);
    int third = Add(1000, 300, 10);
    int last = Add(1400, 300, 1);
    ASSERT_EQ(Handles(), (std::vector<int>{first, second, third, last}));

    UpdateEffects();

    EXPECT_EQ(Handles(), (std::vector<int>{second, third}));
    EXPECT_EQ(playingEffects.front().position.x, 600);
    EXPECT_EQ(playingEffects.back().position.x, 1000);
    EXPECT_TRUE(DrawnNear(600, 300));
    EXPECT_TRUE(DrawnNear(1000, 300));
    EXPECT_FALSE(DrawnNear(200, 300)) << "a finished effect is removed before it is drawn";
    EXPECT_FALSE(DrawnNear(1400, 300));

    // The survivors go on being drawn until their own lifetime is over.
    for (int frame = 2; frame < 10; ++frame) UpdateEffects();
    EXPECT_EQ(playingEffects.size(), 2u);
    UpdateEffects();
    EXPECT_TRUE(playingEffects.empty());
}

TEST_F(RunningEffects, ListWhereAllFinishedIsEmptyAfterOneWalk) {
    Add(300, 300, 1);
    Add(900, 300, 1);
    playingEffects.push_back({987654, {1500, 300}});  // a handle the runtime never gave
    UpdateEffects();
    EXPECT_TRUE(playingEffects.empty());
    EXPECT_FALSE(DrawnNear(300, 300));
    EXPECT_FALSE(DrawnNear(900, 300));
}

TEST_F(RunningEffects, BurstPlaysForItsLifetimeWithinTheCapacity) {
    int burst = EffectPlayBurst(960, 540, 3);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(EffectIsPlaying(burst), 0) << "after " << frame << " updates";
        EXPECT_EQ(EffectRuntimeUpdate(), 0);
    }
    EXPECT_EQ(EffectIsPlaying(burst), -1);
    EXPECT_EQ(EffectPlayBurst(960, 540, 0), -1);

    EffectRuntimeEnd();
    EXPECT_EQ(EffectRuntimeStart(2, OpenEffectFile, GetEffectFileSize), 0);
    EXPECT_NE(EffectPlayBurst(0, 0, 5), -1);
    EXPECT_NE(EffectPlayBurst(0, 0, 5), -1);
    EXPECT_EQ(EffectPlayBurst(0, 0, 5), -1) << "capacity 2 is taken";
    EffectRuntimeEnd();
    EXPECT_EQ(EffectIsPlaying(1), -1);
    EXPECT_EQ(EffectPlayBurst(0, 0, 5), -1);
}

// Without a running kit the runtime does not start; the game then runs without effects.
TEST(EffectsWithoutRuntime, FailedStartDropsEveryEntryInTheFirstWalk) {
    playingEffects.push_back({1, {0, 0}});
    InitializeEffects();
    EXPECT_TRUE(playingEffects.empty()) << "start-up empties the list even when the runtime fails";
    EXPECT_EQ(EffectPlayBurst(100, 100, 10), -1);
    EXPECT_EQ(EffectRuntimeUpdate(), -1);

    playingEffects = {{1, {10, 10}}, {2, {20, 20}}, {3, {30, 30}}};
    UpdateEffects();
    EXPECT_TRUE(playingEffects.empty());
    ShutdownEffects();
}
