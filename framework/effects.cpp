// effects.cpp - hosts the effect runtime: its start and end, its update once a frame, and the
// list of playing effects, walked every frame to drop finished ones and draw the rest over the
// scene. Nothing in the game adds to the list; the runtime still runs every frame.
#include "framework/framework.h"
#include "platform/platform.h"

std::list<PlayingEffect> playingEffects;

// Starts the runtime; its settings only when it did start. The list is emptied either way.
void InitializeEffects() {
    constexpr int effectCapacity = 8000;
    if (EffectRuntimeStart(effectCapacity, OpenEffectFile, GetEffectFileSize) != -1) {
        EffectSetResetOnModeChange(false);
        EffectRegisterDeviceLossHandlers();
        EffectSet2DScreen(1920, 1080);
        EffectSetDepthTest(true);
        EffectSetDepthWrite(true);
    }
    playingEffects.clear();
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
