// SPDX-License-Identifier: Zlib
// effect_viewer.cpp - brisk2d-effects, the tool for making effect files: plays one effect file in
// the middle of the 1920x1080 screen through the framework, as a game would, and shows how many
// particles are alive. Space plays it again; it plays again by itself a moment after it ends; a
// change to the file on disk (checked once a second) reloads it. Escape quits, F9 saves a capture.
//
//   brisk2d-effects data/effects/smash.json      (or: make effects FILE=data/effects/smash.json)
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include "framework/framework.h"
#include "effects/effects.h"

static std::string effectPath;                          // as given on the command line
static std::filesystem::file_time_type lastModified;    // of the file when it was last (re)loaded
static bool lastPlayFailed = false;                     // then only Space or a change tries again
static int framesShown = 0;
static int idleFrames = 0;                              // frames since the list ran empty
static int reloads = 0;

static std::filesystem::file_time_type ModifiedTime() {
    std::error_code ignored;
    return std::filesystem::last_write_time(effectPath, ignored);
}

static void Play() {
    lastPlayFailed = PlayEffect(effectPath, {960.0f, 540.0f}) == -1;
    idleFrames = 0;
}

// Drops the cached effect when the file has changed since it was read, and plays the new one.
static void ReloadWhenChanged() {
    std::filesystem::file_time_type modified = ModifiedTime();
    if (modified == lastModified) return;
    lastModified = modified;
    ForgetEffect(effectPath);
    ++reloads;
    Play();
}

static void ViewerFrame() {
    constexpr int framesPerCheck = 60;
    constexpr int idleFramesBeforeReplay = 45;
    ++framesShown;
    if (framesShown % framesPerCheck == 0) ReloadWhenChanged();
    if (IsKeyTriggered(KeySpace)) Play();
    if (playingEffects.empty() && !lastPlayFailed && ++idleFrames >= idleFramesBeforeReplay) Play();

    constexpr Color white = 0xFFFFFFFF, warning = 0xFFFFD040;
    DrawText(32, effectPath, {40.0f, 30.0f}, white);
    DrawText(32, "particles " + std::to_string(CountEffectParticles()) + "   playing " +
                     std::to_string(playingEffects.size()) + "   reloads " + std::to_string(reloads),
             {40.0f, 76.0f}, white);
    if (lastPlayFailed) DrawText(32, "cannot play this file: see the terminal", {40.0f, 122.0f}, warning);
    DrawText(24, "Space: play again    edit and save the file: reloads    F9: capture    Escape: quit",
             {40.0f, 1030.0f}, white);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: brisk2d-effects EFFECT.json\n");
        return 2;
    }
    effectPath = argv[1];
    lastModified = ModifiedTime();
    InitializeFramework();
    Play();
    FrameCallback = ViewerFrame;
    RunMainLoop();
    int exitCode = ShutdownFramework();
    return frameworkStartFailed ? 1 : exitCode;
}
