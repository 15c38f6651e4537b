// SPDX-License-Identifier: Zlib
// shell.cpp - framework start-up, the fixed-rate frame loop and shutdown.
//
// A frame: the wait, pump, clock, input snapshot, grey clear, the game's callback, effects, F9
// capture, present, and the Escape test. Frame k of each sixty-frame period has its picture due
// k-1 slots after the period's start, slot k ending k*1000/60 ms after it; the wait before a frame
// ends that frame's measured cost ahead of its due time, so the input is read as late as the frame
// allows and the picture, shown at once by the present, still reaches the display on its slot.
// The clock and the wait sit in slots so that the pacing can be driven by a clock of one's own.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include "framework/framework.h"
#include "platform/platform.h"

void (*FrameCallback)() = nullptr;
int32_t frameCount = 0;
int32_t periodStartTime = 0;
bool frameworkStartFailed = false;
int32_t (*FrameClock)() = PlatformMilliseconds;
void (*FrameWait)(int milliseconds) = PlatformWait;

static GameFiles gameFiles;                     // as the game described them; empty by default

static constexpr int32_t framesPerPeriod = 60;

void SetGameFiles(const GameFiles& files) { gameFiles = files; }

// Tells the kit where the game's data is (an alert when it is nowhere: the game then runs with
// nothing to show or play, and its files go missing without a line each), its icon and the files
// worth decoding ahead. Without game files the kit takes every path as written (data/ where it runs).
static void PassGameFilesOn() {
    if (gameFiles.dataFolder.empty() && gameFiles.installedData.empty() && gameFiles.prepareAhead.empty() &&
        gameFiles.icon.empty())
        return;
    std::error_code error;
    std::string program = PlatformProgramPath();
    std::string data = PlatformFindDataDirectory(program, gameFiles.dataFolder, gameFiles.installedData);
    if (data.empty()) {
        std::string places;
        for (const std::string& place : PlatformDataPlaces(program, gameFiles.dataFolder, gameFiles.installedData)) {
            // UTF-8 both ways: Windows' plain strings would be its ANSI code page.
            std::u8string absolute = std::filesystem::absolute(std::u8string(place.begin(), place.end()), error).u8string();
            places += (places.empty() ? "" : ", ") + std::string(absolute.begin(), absolute.end());
        }
        PlatformAlert("no data directory (looked in %s); going on without images and sounds", places.c_str());
    }
    PlatformSetDataDirectory(gameFiles.dataFolder.c_str(), data.c_str());
    PlatformSetWindowIcon(gameFiles.icon.c_str());
    PlatformSetFilesToPrepare(gameFiles.prepareAhead);
}
static constexpr int32_t periodMilliseconds = 1000;

// Records the kit's settings, starts it and readies everything the first frame needs.
void InitializeFramework() {
    PlatformDisableTextInput();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    PlatformSetLogEnabled(false);
    PlatformSetRunWhileInactive(true);
    PlatformSetWindowTitle("brisk2D " BRISK_SHORT_VERSION);
    PlatformSetGraphicsMode(pictureWidth, pictureHeight, 32, 60);
    PlatformSetWindowSize(pictureWidth, pictureHeight);
    PlatformSetWindowed(false);
    PlatformSetFullscreenResolutionMode(1);
    constexpr int acceleratedApi = 3;
    PassGameFilesOn();
    if (PlatformSelectGraphicsApi(acceleratedApi) == -1) {
        frameworkStartFailed = true;
        return;
    }
    if (PlatformStart() == -1) {
        frameworkStartFailed = true;
        return;
    }
    PlatformSetDrawTargetBackBuffer();
    constexpr int edgedFontType = 1;
    PlatformSetDefaultFontType(edgedFontType);
    PlatformSetTransparentColour(255, 0, 255);
    ClearTextureCache();
    ClearSoundCache();
    ClearFontCache();
    ClearPadStates();
    PlatformSetPadVibration(true);
    InitializeEffects();
}

// What the loop knows of recent frames' cost: each frame's milliseconds from the start of its pump
// to the end of its present, the last costWindow of them. The estimate is the second dearest of
// them (about the 97th percentile), so one frame that stalls does not move every later frame's
// input early, and never more than a slot.
static constexpr int costWindow = 30;
static int32_t recentCosts[costWindow] = {};
static int recentCostNext = 0;
static int32_t costEstimate = 0;                // ms a frame is begun ahead of its picture's due time
static int32_t estimateOfLastWait = 0;          // the estimate the previous frame's wait ended by

static void RecordFrameCost(int32_t cost) {
    constexpr int32_t longestSlot = periodMilliseconds / framesPerPeriod + 1;
    recentCosts[recentCostNext] = cost > 0 ? cost : 0;
    recentCostNext = (recentCostNext + 1) % costWindow;
    int32_t dearest = 0, second = 0;
    for (int32_t one : recentCosts) {
        if (one > dearest) {
            second = dearest;
            dearest = one;
        } else if (one > second) {
            second = one;
        }
    }
    costEstimate = second < longestSlot ? second : longestSlot;
}

static void ForgetFrameCosts() {
    for (int32_t& one : recentCosts) one = 0;
    recentCostNext = 0;
    costEstimate = 0;
    estimateOfLastWait = 0;
}

// Milliseconds from `now` until the picture of the frame after frame `frameCount` is due: slot
// frameCount ends frameCount*1000/60 ms after the period's start. The clock wraps to 0 after
// 2^31 - 1, so the time since the period began is taken modulo 2^31, as a signed 31-bit value: a
// period's start is its first picture's due time, which the clock may not have reached yet.
// Negative when late.
static int32_t MillisecondsToDue(int32_t now) {
    uint32_t sinceStart = (static_cast<uint32_t>(now) - static_cast<uint32_t>(periodStartTime)) & 0x7FFFFFFFu;
    int32_t elapsed = sinceStart >= 0x40000000u ? static_cast<int32_t>(sinceStart) - 0x7FFFFFFF - 1
                                                : static_cast<int32_t>(sinceStart);
    return frameCount * periodMilliseconds / framesPerPeriod - elapsed;
}

// Milliseconds the loop may still wait before the next frame: until its picture's due time less
// the frame's estimated cost. No wait is longer than the slot (16 or 17 ms), whatever the clock
// did, save by as much as the estimate fell since the previous frame's wait.
static int32_t FrameWaitMilliseconds(int32_t now) {
    int32_t slot = frameCount * periodMilliseconds / framesPerPeriod -
                   (frameCount - 1) * periodMilliseconds / framesPerPeriod;
    int32_t longest = slot + (estimateOfLastWait > costEstimate ? estimateOfLastWait - costEstimate : 0);
    estimateOfLastWait = costEstimate;
    int32_t wait = MillisecondsToDue(now) - costEstimate;
    return wait < longest ? wait : longest;
}

// Runs frames until the window closes (before a frame) or Escape goes down (after one). The first
// frame begins at once; each later one waits first, then reads the input, draws and presents.
// A period's start is its first frame's due time, where the frame began no later than that (it
// began up to its cost ahead of it); a frame begun late starts its period at its own clock reading,
// and the lost time is not made up.
void RunMainLoop() {
    PlatformSetEndKey(KeyEscape);               // loads in a frame stop waiting for decodes once it goes down
    ForgetFrameCosts();
    frameCount = 0;
    for (;;) {
        if (frameCount > 0) {
            int32_t wait = FrameWaitMilliseconds(FrameClock());
            if (wait > 0) FrameWait(wait);
        }
        int32_t start = FrameClock();
        if (PlatformPumpMessages() == -1) return;
        if (frameCount == 0) {
            periodStartTime = start;
        } else if (frameCount == framesPerPeriod) {
            int32_t ahead = MillisecondsToDue(start);
            ahead = ahead < 0 ? 0 : (ahead > costEstimate ? costEstimate : ahead);
            periodStartTime = static_cast<int32_t>((static_cast<uint32_t>(start) + static_cast<uint32_t>(ahead)) &
                                                   0x7FFFFFFFu);
            frameCount = 0;
        }
        ++frameCount;
        TakeInputSnapshot();
        PlatformSetBackgroundColour(128, 128, 128, 0);
        PlatformClear();
        FrameCallback();
        UpdateEffects();
        if (IsKeyTriggered(KeyF9)) CaptureScreen();
        PlatformPresent();
        RecordFrameCost(FrameClock() - start);
        if (IsKeyTriggered(KeyEscape)) return;
    }
}

void ReportStartFailure() {
    const char* reason = PlatformStartError();
    PlatformAlert("could not start: %s", reason[0] != '\0' ? reason : "the accelerated graphics API was refused");
}

// Frees the kit's images, fonts and sounds, ends the effect runtime and the kit. The caches
// keep their now void handles; nothing reads them after the loop.
int32_t ShutdownFramework() {
    PlatformReleaseAllImages();
    PlatformReleaseAllFonts();
    PlatformReleaseAllSounds();
    ShutdownEffects();
    return PlatformEnd();
}
