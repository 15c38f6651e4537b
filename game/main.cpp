// SPDX-License-Identifier: Zlib
// game/main.cpp - the program's entry: tell the framework the game's files, start it, enter the
// title, run the frame loop with the game's frame function, shut down. Command-line arguments
// are ignored.
//
// All steps run even when the kit did not start (the loop then ends at once); such a run says
// what failed on stderr and ends with a non-zero code instead of passing for a clean exit.
#include "framework/framework.h"
#include "game/assets.h"
#include "game/game.h"

int main() {
    SetGameFiles(gameFiles);
    InitializeFramework();
    ChangeScene(Title);
    FrameCallback = GameFrame;
    RunMainLoop();
    int exitCode = ShutdownFramework();
    if (frameworkStartFailed) {
        ReportStartFailure();
        return 1;
    }
    return exitCode;
}
