// STUB - replaced by the text work.
#include "platform/platform.h"
int PlatformCreateFont(const char*, int, int, int, int, int, int, int) { return -1; }
int PlatformDrawString(int, int, const char*, uint32_t, int, uint32_t, int) { return -1; }
int PlatformFontCreateAttempts() { return 0; }
void PlatformReleaseAllFonts() {}
