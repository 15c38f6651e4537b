// STUB - replaced by the frame loop work.
#include "framework/framework.h"
#include "game/game.h"
int main() {
    InitializeFramework();
    ChangeScene(Title);
    FrameCallback = GameFrame;
    RunMainLoop();
    return ShutdownFramework();
}
