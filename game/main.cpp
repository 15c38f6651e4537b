// SPDX-License-Identifier: Zlib
// game/main.cpp - the program's entry: start the framework, enter the title, run the frame loop
// with the game's frame function, shut down. Command-line arguments are ignored.
//
// All five steps run even when the kit did not start (the loop then ends at once); such a run
// says what failed on stderr and ends with a non-zero code instead of passing for a clean exit.
#include <cstdio>
#include "framework/framework.h"
#include "game/game.h"
#include "platform/platform.h"

int main() {
    InitializeFramework();
    ChangeScene(Title);
    FrameCallback = GameFrame;
    RunMainLoop();
    int exitCode = ShutdownFramework();
    if (frameworkStartFailed) {
        const char* reason = PlatformStartError();
        std::fprintf(stderr, "brisk2d-game: could not start: %s\n",
                     reason[0] != '\0' ? reason : "the accelerated graphics API was refused");
        return 1;
    }
    return exitCode;
}
