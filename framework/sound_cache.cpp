// SPDX-License-Identifier: Zlib
// sound_cache.cpp - the path-keyed sound cache, looping playback and stop.
//
// A sound is loaded (decoded whole) on its first PlaySound and kept until the process ends; keys
// are the paths byte for byte. A failed load is cached as -1 and tried again on every PlaySound;
// a retry that succeeds replaces the -1. StopSound never loads.
#include "framework/framework.h"
#include "platform/platform.h"

std::map<AssetPath, ResourceHandle> soundCache;

// The cached handle, -1 for a missing key or a failed load; never loads.
ResourceHandle FindSound(const AssetPath& path) {
    auto found = soundCache.find(path);
    return found == soundCache.end() ? -1 : found->second;
}

// Loads the sound with its three playback buffers unless the path already holds a good handle.
void LoadSound(const AssetPath& path) {
    if (FindSound(path) != -1) return;
    constexpr int bufferCount = 3, noOption = -1;
    ResourceHandle handle = PlatformLoadSound(path.c_str(), bufferCount, noOption);
    auto [entry, inserted] = soundCache.emplace(path, handle);
    if (!inserted && handle != -1) entry->second = handle;   // a retry after a failed load
}

// Starts the sound looping from its beginning on its next buffer.
void PlaySound(const AssetPath& path) {
    LoadSound(path);
    ResourceHandle handle = FindSound(path);
    constexpr int loopUntilStopped = 3, fromStart = 1;
    if (handle != -1) PlatformPlaySound(handle, loopUntilStopped, fromStart);
}

// Silences every playing copy of a sound that the cache holds.
void StopSound(const AssetPath& path) {
    ResourceHandle handle = FindSound(path);
    if (handle != -1) PlatformStopSound(handle);
}

void ClearSoundCache() { soundCache.clear(); }
