// SPDX-License-Identifier: Zlib
// effects.cpp - hosts the effect runtime: its start and end, its update once a frame, and the
// list of playing effects, walked every frame to drop finished ones and draw the rest over the
// scene. PlayEffect starts an effect file and appends it to the list; the game itself plays none.
#include "framework/framework.h"
#include "effects/effects.h"
#include "platform/platform.h"

std::list<PlayingEffect> playingEffects;
std::map<AssetPath, ResourceHandle> effectCache;

// Starts the runtime; its settings only when it did start. The list is emptied either way, and
// the cache too: its handles belonged to the runtime that was there before.
void InitializeEffects() {
    constexpr int effectCapacity = 8000;
    if (EffectRuntimeStart(effectCapacity, OpenEffectFile, GetEffectFileSize) != -1) {
        EffectSetResetOnModeChange(false);
        EffectRegisterDeviceLossHandlers();
        EffectSet2DScreen(pictureWidth, pictureHeight);
        EffectSetDepthTest(true);
        EffectSetDepthWrite(true);
    }
    playingEffects.clear();
    effectCache.clear();
}

// Advances the runtime, then drops finished entries and draws each live one in its own bracket.
void UpdateEffects() {
    EffectRuntimeUpdate();
    if (playingEffects.empty()) return;
    for (auto entry = playingEffects.begin(); entry != playingEffects.end();) {
        if (EffectIsPlaying(entry->handle) != 0) {
            entry = playingEffects.erase(entry);   // erase hands back the entry after it
            continue;
        }
        EffectSetPosition(entry->handle, entry->position.x, entry->position.y, 0.0f);
        EffectBeginDraw();
        EffectDrawOne(entry->handle);
        EffectEndDraw();
        ++entry;
    }
}

// The list is left as it is; the process releases it.
void ShutdownEffects() { EffectRuntimeEnd(); }

// The runtime reads its files through these: a file handle or 0, a size or -1.
int32_t OpenEffectFile(const char* path) { return PlatformOpenFile(path, 0); }
int64_t GetEffectFileSize(const char* path) { return PlatformFileSize(path); }

// Loads the effect on its first play (and after a failed load, again); appends a started
// instance at the end of the list, so it is drawn over the effects started before it.
int32_t PlayEffect(const AssetPath& path, const Vector2& position) {
    auto found = effectCache.find(path);
    if (found == effectCache.end()) {
        ResourceHandle loaded = EffectLoad(path.c_str());
        if (loaded == -1) return -1;
        found = effectCache.emplace(path, loaded).first;
    }
    int32_t handle = EffectPlay(found->second, position.x, position.y);
    if (handle == -1) return -1;
    playingEffects.push_back({handle, position});
    return handle;
}

// Effects already playing from the old file play on to their end.
void ForgetEffect(const AssetPath& path) {
    auto found = effectCache.find(path);
    if (found == effectCache.end()) return;
    EffectRelease(found->second);
    effectCache.erase(found);
}

// Live particles of every playing effect.
int32_t CountEffectParticles() { return EffectLiveParticleCount(); }

// The control calls pass the handle on to the runtime; false when it has ended.
bool StopEffect(int32_t handle, bool letFinish) { return EffectStop(handle, letFinish) == 0; }

// The walk places the effect at its entry's position each frame; the entry is what moves.
bool MoveEffect(int32_t handle, const Vector2& position) {
    for (PlayingEffect& entry : playingEffects)
        if (entry.handle == handle && EffectIsPlaying(handle) == 0) {
            entry.position = position;
            return true;
        }
    return false;
}

bool PauseEffect(int32_t handle) { return EffectPause(handle) == 0; }
bool ResumeEffect(int32_t handle) { return EffectResume(handle) == 0; }
bool SetEffectScale(int32_t handle, float scale) { return EffectSetScale(handle, scale) == 0; }

// 0xAARRGGBB as four 0..1 factors.
bool SetEffectTint(int32_t handle, Color tint) {
    constexpr float channelMost = 255.0f;
    auto channel = [&](int shift) { return static_cast<float>((tint >> shift) & 0xFF) / channelMost; };
    return EffectSetTint(handle, channel(16), channel(8), channel(0), channel(24)) == 0;
}
