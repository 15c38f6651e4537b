// STUB - replaced by the sprite work.
#include "platform/platform.h"
int PlatformLoadImage(const char*, int) { return -1; }
int PlatformGetImageSize(int, int*, int*) { return -1; }
void PlatformSetDrawMode(int) {}
void PlatformSetBlendMode(int, int) {}
void PlatformSetTint(int, int, int) {}
int PlatformDrawRegion(float, float, int, int, int, int, float, float, double, double, double, int, int, int, int) { return -1; }
int PlatformImageLoadAttempts() { return 0; }
void PlatformReleaseAllImages() {}
