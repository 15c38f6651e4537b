// SPDX-License-Identifier: Zlib
// main.cpp - brisk2d-effects, the effect editor: opens one effect file, plays it on a stage and
// edits every key of it (tools/editor/*.cpp), saving it back as it was written, edits and all. The
// exit code says whether the file loaded: 0 when it did (after the editor was quit), 1 with one
// line on stderr when it did not, 2 for a wrong command line.
//
//   brisk2d-effects data/effects/smash.json      (or: make effects FILE=data/effects/smash.json)
#include <cstdio>
#include "tools/editor/editor.h"
#include "framework/framework.h"
#include "platform/platform.h"

// The loop: the interface decides, the stage draws, the present shows both; sixty frames a second.
static void RunEditor() {
    constexpr double frameMilliseconds = 1000.0 / 60.0;
    constexpr int framesPerFileCheck = 30;
    double previousStart = PlatformPreciseMilliseconds();
    for (int frame = 1; !quitRequested; ++frame) {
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

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: brisk2d-effects EFFECT.json\n");
        return 2;
    }
    std::string fault;
    if (!OpenDocument(argv[1], &fault)) {
        PlatformReport("effect %s: %s", argv[1], fault.c_str());     // as the runtime names a file it refuses
        return 1;
    }
    InitializeFramework();
    if (frameworkStartFailed) {
        PlatformReport("cannot start: %s", PlatformStartError());
        return 1;
    }
    // The runtime reads the images too: a file whose image is missing did not load either (the
    // runtime says why on stderr).
    int status = PlayEffect(documentPath, {960.0f, 540.0f}) == -1 ? 1 : 0;
    ForgetEffect(documentPath);
    if (status == 0 && !StartGui()) {
        PlatformReport("cannot start the interface");
        status = 1;
    } else if (status == 0) {
        PlayOnStage();
        RunEditor();
        EndGui();
    }
    ShutdownFramework();
    return status;
}
