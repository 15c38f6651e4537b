// STUB - replaced by the input work.
#include <cstring>
#include "platform/platform.h"
// Input queries report zeros and device events are ignored, so callers run as if nothing were
// pressed or connected.
int PlatformGetAllKeys(uint8_t keys[256]) { std::memset(keys, 0, 256); return 0; }
int PlatformKeyCodeFromScancode(int) { return 0; }
int PlatformGetMouseButtons() { return 0; }
int PlatformGetPadCount() { return 0; }
// The record is zeroed despite the -1, so a caller ignoring the result reads no stale data.
int PlatformGetPadState(int, PadRecord* record) { std::memset(record, 0, sizeof *record); return -1; }
#include "platform/internal.h"
void StartInputDevices() {}
void EndInputDevices() {}
void HandleDeviceEvent(const SDL_Event&) {}
