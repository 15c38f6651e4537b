// STUB - replaced by the frame loop work.
#include "framework/framework.h"
void (*FrameCallback)() = nullptr;
int32_t frameCount = 0;
int32_t periodStartTime = 0;
bool frameworkStartFailed = false;
void InitializeFramework() {}
void RunMainLoop() {}
int32_t ShutdownFramework() { return 0; }
