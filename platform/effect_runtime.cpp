// STUB - replaced by the effects work.
#include "platform/platform.h"
int EffectRuntimeStart(int, EffectOpenCallback, EffectSizeCallback) { return -1; }
void EffectSetResetOnModeChange(bool) {}
void EffectRegisterDeviceLossHandlers() {}
void EffectSet2DScreen(int, int) {}
void EffectSetDepthTest(bool) {}
void EffectSetDepthWrite(bool) {}
int EffectRuntimeUpdate() { return -1; }
int EffectIsPlaying(int) { return -1; }
int EffectSetPosition(int, float, float, float) { return -1; }
int EffectBeginDraw() { return -1; }
int EffectDrawOne(int) { return -1; }
int EffectEndDraw() { return -1; }
int EffectRuntimeEnd() { return 0; }
int EffectPlayBurst(float, float, int) { return -1; }
