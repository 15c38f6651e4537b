// STUB - replaced by the sound work.
#include "platform/platform.h"
// Ignores its arguments and returns -1, the value PlatformCreateFont also gives on failure.
int PlatformLoadSound(const char*, int, int) { return -1; }
int PlatformPlaySound(int, int, int) { return -1; }
int PlatformStopSound(int) { return -1; }
int PlatformSoundPlayingCount(int) { return 0; }
int PlatformSoundLoadAttempts() { return 0; }
// No load keeps anything, so there is nothing to free.
void PlatformReleaseAllSounds() {}
#include "platform/internal.h"
void StartAudio() {}
void EndAudio() {}
