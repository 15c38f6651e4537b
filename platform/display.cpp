// STUB - replaced by the display/loop work.
#include "platform/platform.h"
#include "platform/internal.h"
SDL_Window* platformWindow = nullptr;
SDL_Renderer* platformRenderer = nullptr;
SDL_Texture* backBuffer = nullptr;
bool platformRunning = false;
void PlatformSetLogEnabled(bool) {}
void PlatformSetRunWhileInactive(bool) {}
void PlatformSetWindowTitle(const char*) {}
void PlatformSetGraphicsMode(int, int, int, int) {}
void PlatformSetWindowSize(int, int) {}
void PlatformSetWindowed(bool) {}
void PlatformSetFullscreenResolutionMode(int) {}
int PlatformSelectGraphicsApi(int) { return 0; }
void PlatformDisableTextInput() {}
int PlatformStart() { return -1; }
const char* PlatformStartError() { return "not built yet"; }
bool PlatformIsRunning() { return platformRunning; }
int PlatformEnd() { return 0; }
int PlatformPumpMessages() { return -1; }
int32_t PlatformMilliseconds() { return 0; }
void PlatformWait(int) {}
void PlatformSetDrawTargetBackBuffer() {}
void PlatformSetDefaultFontType(int) {}
void PlatformSetTransparentColour(int, int, int) {}
void PlatformSetPadVibration(bool) {}
void PlatformSetBackgroundColour(int, int, int, int) {}
void PlatformClear() {}
void PlatformPresent() {}
