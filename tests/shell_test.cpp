// SPDX-License-Identifier: Zlib
// shell_test.cpp - start-up, the frame loop's pacing and its two ways out, on the real platform
// layer over SDL's offscreen driver. The loop's clock and wait are replaced by a scripted clock
// that only moves when a frame "works" or the loop waits, so every schedule is exact. The loop
// waits before each frame but the first; frames that cost nothing begin on their slots.
#include <gtest/gtest.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"

namespace {

static int64_t scriptedTime = 0;                // ms; the clock reports it wrapped to 31 bits
static std::vector<int> waits;                  // every wait the loop asked for, in order
static std::vector<int64_t> frameStarts;        // scripted time when each frame's callback ran
static std::vector<int64_t> frameEnds;          // scripted time when each frame's callback returned
static std::vector<int32_t> frameCounts;        // frameCount as each callback saw it
static std::vector<int> workPerFrame;           // ms each frame's callback takes (missing: 0)
static int framesToRun = 0;                     // the window "closes" during this frame

static int32_t ScriptedClock() { return static_cast<int32_t>(scriptedTime & 0x7FFFFFFF); }
static void ScriptedWait(int milliseconds) { waits.push_back(milliseconds); scriptedTime += milliseconds; }

static void PushQuit() {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

static void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

static void ScriptedFrame() {
    size_t index = frameStarts.size();
    frameStarts.push_back(scriptedTime);
    frameCounts.push_back(frameCount);
    if (index < workPerFrame.size()) scriptedTime += workPerFrame[index];
    frameEnds.push_back(scriptedTime);
    if (static_cast<int>(index) + 1 == framesToRun) PushQuit();
}

// Starts the framework for real, with the scripted clock; `frames` frames, then a window close.
static void RunScripted(int64_t startTime, int frames) {
    scriptedTime = startTime;
    framesToRun = frames;
    FrameClock = ScriptedClock;
    FrameWait = ScriptedWait;
    FrameCallback = ScriptedFrame;
    InitializeFramework();
    ASSERT_FALSE(frameworkStartFailed) << PlatformStartError();
    RunMainLoop();
    ShutdownFramework();
}

// Where frame i (from 0) of an undisturbed run is due to start, after the first.
static int64_t DueStart(int frame) {
    return static_cast<int64_t>(frame / 60) * 1000 + (frame % 60) * 1000 / 60;
}

// ---- pacing ---------------------------------------------------------------------------------

class Schedule : public testing::TestWithParam<int64_t> {};

// Frame k of each period is held to k*1000/60 ms after the period's start: 16, 33, 50 ... 1000;
// the 61st frame starts a new period. The clock's wrap to 0 changes nothing.
TEST_P(Schedule, HoldsEveryFrameToItsSlot) {
    const int64_t start = GetParam();
    constexpr int frames = 62;
    RunScripted(start, frames);
    ASSERT_EQ(frameStarts.size(), size_t{frames});
    ASSERT_EQ(waits.size(), size_t{frames});
    for (int frame = 0; frame < frames; ++frame) {
        EXPECT_EQ(frameStarts[frame] - start, DueStart(frame)) << "frame " << frame + 1;
        EXPECT_EQ(frameCounts[frame], frame % 60 + 1);
        int slot = static_cast<int>(DueStart(frame + 1) - DueStart(frame));
        EXPECT_EQ(waits[frame], slot) << "frame " << frame + 1;
    }
    EXPECT_EQ(waits[0], 16);
    EXPECT_EQ(waits[59], 17);                   // 983 -> 1000
    EXPECT_EQ(periodStartTime, static_cast<int32_t>((start + 1000) & 0x7FFFFFFF));
}

INSTANTIATE_TEST_SUITE_P(ClockReadings, Schedule,
                         testing::Values(int64_t{5000},
                                         int64_t{2147483647} - 30,     // wraps inside a period
                                         int64_t{2147483647} - 999,    // wraps at a period's start
                                         int64_t{2147483647}));        // the first period starts at the top

// A frame over its slot gets no wait and the next starts at once; once the period catches up
// the waits resume on the schedule.
TEST(Pacing, LateFrameIsFollowedAtOnce) {
    workPerFrame = {0, 0, 0, 0, 40};            // frame 5 starts at 66 and ends at 106
    RunScripted(0, 60);
    ASSERT_EQ(frameStarts.size(), 60u);
    EXPECT_EQ(frameStarts[5], 106);             // frame 6 (due 100) right after frame 5
    EXPECT_EQ(frameStarts[6], 106);             // frame 6 is itself late for 100: no wait
    EXPECT_EQ(frameStarts[7], 116);             // frame 7 waits until its own 116
    for (int frame = 7; frame < 60; ++frame) EXPECT_EQ(frameStarts[frame], DueStart(frame)) << frame + 1;
    EXPECT_EQ(waits.size(), 58u);               // frames 5 and 6 did not wait
}

// A period that overruns 1000 ms still ends after its 60th frame, and the next period starts at
// its own clock reading: the lost time is not made up.
TEST(Pacing, OverrunPeriodEndsAfterItsSixtiethFrame) {
    workPerFrame.assign(30, 0);
    workPerFrame.push_back(2000);               // frame 31 starts at 500 and ends at 2500
    RunScripted(0, 62);
    ASSERT_EQ(frameStarts.size(), 62u);
    for (int frame = 31; frame < 60; ++frame) EXPECT_EQ(frameStarts[frame], 2500) << frame + 1;
    EXPECT_EQ(frameCounts[60], 1);
    EXPECT_EQ(frameStarts[60], 2500);           // frame 61 starts the next period at once
    EXPECT_EQ(frameStarts[61], 2516);           // and is held 16 ms from its own start
}

// Whatever the clock does (here it steps back 3 ms during frame 3), no frame waits longer than
// its own slot.
TEST(Pacing, NoWaitLongerThanItsSlot) {
    workPerFrame = {0, 0, -3};
    RunScripted(0, 5);
    ASSERT_EQ(waits.size(), 5u);
    EXPECT_EQ(waits[2], 17);                    // 50 - 30 would be 20
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_LE(waits[frame], DueStart(frame + 1) - DueStart(frame)) << frame + 1;
}

// Frames that each cost 5 ms begin 5 ms ahead of their slots once the loop has seen two of them,
// so each picture is presented on its slot; the periods keep their 1000 ms.
TEST(Pacing, DearFramesBeginTheirCostAheadAndPresentOnTheirSlots) {
    workPerFrame.assign(122, 5);
    RunScripted(0, 122);
    ASSERT_EQ(frameEnds.size(), 122u);
    EXPECT_EQ(frameStarts[0], 0);               // the first frame begins at once
    EXPECT_EQ(frameStarts[1], 16);              // one frame seen: no estimate yet
    for (int frame = 2; frame < 122; ++frame) {
        EXPECT_EQ(frameStarts[frame], DueStart(frame) - 5) << "frame " << frame + 1;
        EXPECT_EQ(frameEnds[frame], DueStart(frame)) << "frame " << frame + 1;
    }
    EXPECT_EQ(frameCounts[60], 1);
    EXPECT_EQ(periodStartTime, 2000);           // the third period's start: its first picture's due time
}

// The estimate is the second dearest of the last thirty frames: one 12 ms frame among 3 ms ones
// does not move the others' input early, two of them do until they fall out of the thirty; the
// wait after the estimate falls is longer than a slot by as much.
TEST(Pacing, OneDearFrameDoesNotMoveTheEstimate) {
    workPerFrame.assign(80, 3);
    workPerFrame[10] = 12;
    workPerFrame[40] = 12;
    workPerFrame[45] = 12;
    RunScripted(0, 80);
    ASSERT_EQ(frameStarts.size(), 80u);
    EXPECT_EQ(frameStarts[20], DueStart(20) - 3);
    EXPECT_EQ(frameStarts[44], DueStart(44) - 3);
    EXPECT_EQ(frameStarts[47], DueStart(47) - 12);  // two dear frames among the last thirty
    EXPECT_EQ(frameStarts[70], DueStart(70) - 12);  // frame 41 still among them
    EXPECT_EQ(frameStarts[71], DueStart(71) - 3);   // frame 41 gone from the thirty
    EXPECT_GT(frameStarts[71] - frameEnds[70], DueStart(71) - DueStart(70));  // a wait longer than the slot
}

// ---- ways out of the loop --------------------------------------------------------------------

static int callbacks = 0;
static int escapeBeforeFrame = 0;               // Escape goes down just before this frame's pump

// The frame before Escape's queues it; the frame that sees it leaves a key-up behind, which stays
// queued if no pump follows.
static void CountingFrame() {
    ++callbacks;
    if (callbacks + 1 == escapeBeforeFrame) PushKey(SDL_SCANCODE_ESCAPE, true);
    if (callbacks == escapeBeforeFrame) PushKey(SDL_SCANCODE_Z, false);
}

class EscapeEnds : public testing::TestWithParam<int> {};

// The frame that sees Escape go down is drawn and presented (its picture is shown by then); then
// the loop returns without waiting or pumping again.
TEST_P(EscapeEnds, AfterTheFrameIsPresented) {
    escapeBeforeFrame = GetParam();
    InitializeFramework();
    ASSERT_FALSE(frameworkStartFailed) << PlatformStartError();
    FrameCallback = CountingFrame;
    FrameClock = ScriptedClock;
    FrameWait = ScriptedWait;
    if (escapeBeforeFrame == 1) PushKey(SDL_SCANCODE_ESCAPE, true);   // already held at the start
    int presentsBefore = PlatformPresentCount();
    RunMainLoop();
    EXPECT_EQ(callbacks, escapeBeforeFrame);
    EXPECT_EQ(PlatformPresentCount() - presentsBefore, escapeBeforeFrame);
    EXPECT_EQ(waits.size(), static_cast<size_t>(escapeBeforeFrame - 1));  // a wait before each frame but the first
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP), 1);  // the last frame's
    EXPECT_EQ(ShutdownFramework(), 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, EscapeEnds, testing::Values(1, 4));

// A window closed during a frame lets that frame finish; the wait before the next is cut short
// (the kit's wait returns at a close) and no further frame begins.
TEST(WindowClose, EndsBeforeTheNextFrame) {
    FrameCallback = [] { ++callbacks; if (callbacks == 2) PushQuit(); };
    FrameClock = ScriptedClock;
    FrameWait = ScriptedWait;
    InitializeFramework();
    ASSERT_FALSE(frameworkStartFailed) << PlatformStartError();
    int presentsBefore = PlatformPresentCount();
    RunMainLoop();
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(PlatformPresentCount() - presentsBefore, 2);
    EXPECT_EQ(waits.size(), 2u);
    EXPECT_EQ(ShutdownFramework(), 0);
}

// ---- start-up --------------------------------------------------------------------------------

// The display settings reach the window: the title, and a 1920x1080 full-screen back buffer.
TEST(StartUp, OpensTheTitledFullScreenWindow) {
    InitializeFramework();
    ASSERT_FALSE(frameworkStartFailed) << PlatformStartError();
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "brisk2D 2.7");
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(PlatformSelectGraphicsApi(3), -1);  // refused once the kit runs
    EXPECT_EQ(ShutdownFramework(), 0);
}

// With no display to open, start-up fails and says why; the loop then begins no frame.
TEST(StartUp, NoDisplayFailsWithAReason) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    InitializeFramework();
    EXPECT_TRUE(frameworkStartFailed);
    EXPECT_NE(std::string(PlatformStartError()).find("cannot open a display"), std::string::npos)
        << PlatformStartError();
    FrameCallback = [] { ++callbacks; };
    RunMainLoop();
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(ShutdownFramework(), 0);
}

// The program itself: one line on stderr naming the failure, and a non-zero exit code.
TEST(StartUp, ProgramWithoutDisplayExitsNonZero) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string program = std::string(self);
    program = program.substr(0, program.rfind('/')) + "/../brisk2d-game";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not built";
    std::string command = "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' 2>&1 >/dev/null";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::vector<std::string> ours;
    char line[1024];
    while (std::fgets(line, sizeof line, output) != nullptr)
        if (std::string(line).rfind("brisk2d-game:", 0) == 0) ours.push_back(line);
    int status = pclose(output);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_NE(ours[0].find("could not start: cannot open a display"), std::string::npos) << ours[0];
}

}  // namespace
