// STUB - replaced by the sound work.
#include "framework/framework.h"
std::map<AssetPath, ResourceHandle> soundCache;
void PlaySound(const AssetPath&) {}
void StopSound(const AssetPath&) {}
void LoadSound(const AssetPath&) {}
ResourceHandle FindSound(const AssetPath&) { return -1; }
void ClearSoundCache() { soundCache.clear(); }
