// STUB - replaced by the capture work.
#include "platform/platform.h"
int PlatformGetDateTime(DateTime* out) { *out = {}; return -1; }
bool PlatformIsDirectory(const char*) { return false; }
bool PlatformCreateDirectory(const char*) { return false; }
int PlatformSaveScreenBmp(int, int, int, int, const char*) { return -1; }
