// SPDX-License-Identifier: Zlib
// shell.cpp - framework start-up, the fixed-rate frame loop and shutdown.
//
// A frame: pump, clock, input snapshot, grey clear, the game's callback, effects, F9 capture,
// present, the wait that holds frame k of each sixty-frame period to k*1000/60 ms after the
// period's start, and the Escape test. The clock and the wait sit in slots so that the pacing
// can be driven by a clock of one's own.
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

// Milliseconds frame `frameCount` may still wait. The clock wraps to 0 after 2^31 - 1, so the
// time since the period began is taken modulo 2^31; and no frame waits longer than its own slot
// (16 or 17 ms), whatever the clock did.
static int32_t FrameWaitMilliseconds(int32_t now) {
    int32_t elapsed = static_cast<int32_t>((static_cast<uint32_t>(now) - static_cast<uint32_t>(periodStartTime)) &
                                           0x7FFFFFFFu);
    int32_t due = frameCount * periodMilliseconds / framesPerPeriod;
    int32_t slot = due - (frameCount - 1) * periodMilliseconds / framesPerPeriod;
    int32_t wait = due - elapsed;
    return wait < slot ? wait : slot;
}

// Runs frames until the window closes (before a frame) or Escape goes down (after one).
void RunMainLoop() {
    PlatformSetEndKey(KeyEscape);               // loads in a frame stop waiting for decodes once it goes down
    for (;;) {
        if (PlatformPumpMessages() == -1) return;
        int32_t now = FrameClock();
        if (frameCount == 0 || frameCount == framesPerPeriod) {
            periodStartTime = now;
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
        int32_t wait = FrameWaitMilliseconds(FrameClock());
        if (wait > 0) FrameWait(wait);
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
