// SPDX-License-Identifier: Zlib
// main.cpp - brisk2d-effects, the effect editor: opens one effect file, plays it on a stage and
// edits every key of it (tools/editor/*.cpp), saving it back as it was written, edits and all. A
// path with no file yet starts a new effect from a preset, made there by the first save. The exit
// code says whether the file loaded: 0 when it did or a new one was started (after the editor was
// quit), and for --help; 1 with one line on stderr when it did not (a fault, a directory, a new
// file's folder missing); 2 for a wrong command line. SIGTERM, SIGINT or SIGHUP with unsaved
// changes keeps them beside the file (offered at the next open) and ends with 1.
//
//   brisk2d-effects data/effects/smash.json      (or: make effects FILE=data/effects/smash.json)
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <SDL_hints.h>
#include "tools/editor/editor.h"
#include "framework/framework.h"
#include "platform/platform.h"

static volatile std::sig_atomic_t endingSignal = 0;

// SIGTERM, SIGINT and SIGHUP end the editor at its next frame, its edits kept beside the file.
static const int endingSignals[] = {SIGTERM, SIGINT,
#ifdef SIGHUP
                                    SIGHUP,     // a closed terminal, where the system has them
#endif
};
static void NoteEndingSignal(int number) { endingSignal = number; }

// A signal ended the loop: unsaved edits go to the recovery copy, and the exit code says so.
static int EndBySignal() {
    std::string recoveryPath;
    bool unsaved = IsDocumentModified();
    if (!KeepRecoveryCopy(&recoveryPath)) {
        PlatformReport("ended by signal %d; unsaved changes could not be kept in %s", static_cast<int>(endingSignal),
                       recoveryPath.c_str());
        return 1;
    }
    if (unsaved)
        PlatformReport("ended by signal %d; unsaved changes kept in %s", static_cast<int>(endingSignal), recoveryPath.c_str());
    return unsaved ? 1 : 0;
}

// The loop: the interface decides, the stage draws, the present shows both; sixty frames a second.
static void RunEditor() {
    constexpr double frameMilliseconds = 1000.0 / 60.0;
    constexpr int framesPerFileCheck = 30;
    double previousStart = PlatformPreciseMilliseconds();
    for (int frame = 1; !quitRequested && endingSignal == 0; ++frame) {
        if (PlatformPumpMessages() == -1) return;
        double start = PlatformPreciseMilliseconds();
        TakeInputSnapshot();
        if (frame % framesPerFileCheck == 0 && TakeInFileChange()) PlayOnStage();
        BuildGui();
        RunStageFrame();
        if (IsKeyTriggered(KeyF9)) CaptureScreen();
        PlatformPresent();
        double end = PlatformPreciseMilliseconds();
        RecordFrameTime(static_cast<float>(start - previousStart), static_cast<float>(end - start));
        previousStart = start;
        int wait = static_cast<int>(start + frameMilliseconds - end);
        if (wait > 0) PlatformWait(wait);
    }
}

static const char usage[] =
    "usage: brisk2d-effects EFFECT.json\n"
    "Plays the effect file and edits it; Ctrl+S saves it. A path with no file yet starts a new\n"
    "effect from a preset (burst, fire, smoke, rain, sparkles, or a plain burst), made there by\n"
    "the first save. Keys and the stage: docs/effects.md.\n";

// The path names no file, nor a link, nor anything else: a new effect goes there.
static bool NothingAt(const char* path) {
    std::error_code error;
    return !std::filesystem::exists(std::filesystem::symlink_status(PlatformResolvePath(path), error));
}

int main(int argc, char** argv) {
    std::string argument = argc == 2 ? argv[1] : "";
    if (argument == "--help" || argument == "-h") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argument.empty() || argument[0] == '-') {
        if (argc == 2 && !argument.empty()) PlatformReport("unknown option %s", argv[1]);
        std::fputs(usage, stderr);
        return 2;
    }
    std::string fault;
    bool startedNew = NothingAt(argv[1]);
    if (startedNew ? !StartNewDocument(argv[1], &fault) : !OpenDocument(argv[1], &fault)) {
        PlatformAlert("effect %s: %s", argv[1], fault.c_str());     // as the runtime names a file it refuses
        return 1;
    }
    // Installed before SDL starts, which then leaves them to us; the window's close asks first.
    for (int number : endingSignals) std::signal(number, NoteEndingSignal);
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    InitializeFramework();
    if (frameworkStartFailed) {
        PlatformAlert("cannot start: %s", PlatformStartError());
        return 1;
    }
    // The runtime reads the images too: a file whose image is missing did not load either (the
    // runtime says why on stderr). A new effect's presets use none.
    int status = !startedNew && PlayEffect(documentPath, {960.0f, 540.0f}) == -1 ? 1 : 0;
    ForgetEffect(documentPath);
    if (status == 0 && !StartGui()) {
        PlatformAlert("cannot start the interface");
        status = 1;
    } else if (status == 0) {
        if (startedNew && recoveredText.empty()) OfferPresets();
        PlayOnStage();
        RunEditor();
        if (endingSignal != 0) status = EndBySignal();
        EndGui();
    }
    ShutdownFramework();
    return status;
}
