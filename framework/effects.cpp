// STUB - replaced by the effects work.
#include "framework/framework.h"
std::list<PlayingEffect> playingEffects;
void InitializeEffects() {}
void UpdateEffects() {}
void ShutdownEffects() {}
int32_t OpenEffectFile(const char*) { return 0; }
int64_t GetEffectFileSize(const char*) { return -1; }
