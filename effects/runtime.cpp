// SPDX-License-Identifier: Zlib
// effects/runtime.cpp - a small particle effect runtime of our own for effects drawn over the 2D
// picture. Effects are files (docs/effects.md) loaded through the two file callbacks given at the
// start (loader.cpp); an instance of one is simulated (simulation.cpp), advances 1/60 s per
// EffectRuntimeUpdate and is drawn between EffectBeginDraw and EffectEndDraw (drawing.cpp).
//
// The capacity bounds both the live instances and the live particles (the most sprites drawn at
// once): an instance past it is refused, and particles past it are not born.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include "effects/cost.h"
#include "effects/drawing.h"
#include "effects/effects.h"
#include "effects/loader.h"
#include "effects/simulation.h"
#include "platform/platform.h"

namespace {

struct PlayingInstance {
    std::shared_ptr<const LoadedEffect> effect; // kept while it plays, even once released
    EffectInstance simulation;
    float depth;                            // particles lie flat at one depth; kept for completeness
    bool paused;
    float timeScale;                        // set by the program, on top of the file's
    InstanceLook look;                      // its scale and tint
};

struct {
    bool running = false;
    int capacity = 0;                       // most instances, and most live particles
    EffectOpenCallback openFile = nullptr;  // the only way the runtime reads a file
    EffectSizeCallback fileSize = nullptr;
    int screenWidth = pictureWidth;                // the 2D screen that positions refer to
    int screenHeight = pictureHeight;
    bool resetOnModeChange = true;
    bool deviceLossHandlers = false;
    bool depthTest = false;
    bool depthWrite = false;
    double clockSeconds = 0.0;              // renderer clock, 1/60 s a frame
} runtime;

constexpr double frameSeconds = 1.0 / 60.0;
std::map<int, std::shared_ptr<const LoadedEffect>> effects;  // loaded effect handle -> effect
std::map<int, PlayingInstance> instances;                    // instance handle -> live instance
int nextEffectHandle = 1;
int nextInstanceHandle = 1;

// Drops every instance and loaded effect, with their images.
void ForgetEverything() {
    instances.clear();
    effects.clear();
    liveParticles = 0;
}

// The live instance of a handle; null when it has ended or the runtime is not running.
PlayingInstance* FindInstance(int effect) {
    auto found = instances.find(effect);
    return !runtime.running || found == instances.end() ? nullptr : &found->second;
}

}  // namespace

// 0 once running; -1 when the kit has no renderer to draw with.
int EffectRuntimeStart(int capacity, EffectOpenCallback openFile, EffectSizeCallback fileSize) {
    if (!PlatformIsRunning() || capacity <= 0) return -1;
    ForgetEverything();
    runtime.running = true;
    runtime.capacity = capacity;
    particleCapacity = capacity;
    runtime.openFile = openFile;
    runtime.fileSize = fileSize;
    runtime.clockSeconds = 0.0;
    return 0;
}

// Settings kept for the host; a mode change keeps the renderer, and with it the images.
void EffectSetResetOnModeChange(bool enabled) { runtime.resetOnModeChange = enabled; }
// Images live with the kit, which survives a lost device; nothing to rebuild.
void EffectRegisterDeviceLossHandlers() { runtime.deviceLossHandlers = true; }
// Particles lie flat at one depth, so depth settings change nothing; they are kept as given.
void EffectSetDepthTest(bool enabled) { runtime.depthTest = enabled; }
void EffectSetDepthWrite(bool enabled) { runtime.depthWrite = enabled; }

// The screen that positions are given in, mapped onto the back buffer.
void EffectSet2DScreen(int width, int height) {
    if (width <= 0 || height <= 0) return;
    runtime.screenWidth = width;
    runtime.screenHeight = height;
}

EffectCost effectLoadCost = {0.0, 0.0, 0.0};

// Whole numbers, shown whole however large.
static std::string Whole(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// The effect's cost within the limits, or its fault line.
static bool Affordable(const LoadedEffect& effect, std::string* fault) {
    std::vector<double> heightPerWidth;
    for (const EmitterLook& look : effect.looks)
        heightPerWidth.push_back(look.image == -1 ? 1.0 : static_cast<double>(look.cellHeight) / look.cellWidth);
    effectLoadCost = FrameCost(effect.definition, heightPerWidth, runtime.capacity);
    if (effectLoadCost.pixels > effectMostFramePixels) {
        *fault = "up to " + Whole(effectLoadCost.particles) + " particles at once covering " + Whole(effectLoadCost.pixels) +
                 " pixels a frame, more than the " + Whole(effectMostFramePixels) + " a frame can afford";
        return false;
    }
    if (effectLoadCost.warmupWork > effectMostWarmupWork) {
        *fault = "its warm-up moves particles " + Whole(effectLoadCost.warmupWork) + " times in one frame, more than the " +
                 Whole(effectMostWarmupWork) + " a frame can afford";
        return false;
    }
    return true;
}

// Keeps a loaded effect that a frame can afford; its handle, or -1 with one line on stderr naming
// the file and the fault.
static int Keep(const char* path, const std::shared_ptr<const LoadedEffect>& effect, const std::string& loadFault) {
    std::string fault = loadFault;
    if (effect == nullptr || !Affordable(*effect, &fault)) {
        PlatformReport("effect %s: %s", path, fault.c_str());
        return -1;
    }
    int handle = nextEffectHandle++;
    effects[handle] = effect;
    return handle;
}

// Reads an effect file and its images through the callbacks.
int EffectLoad(const char* path) {
    std::string fault = "the effect runtime is not running";
    if (!runtime.running) return Keep(path, nullptr, fault);
    return Keep(path, LoadEffectFile(path, runtime.openFile, runtime.fileSize, &fault), fault);
}

// The definition is checked as a file would be (written out and read back), so a value an editor
// let through that the simulation cannot play is refused here with the file's fault line.
int EffectLoadDefinition(const char* path, const EffectDefinition& definition) {
    std::string fault = "the effect runtime is not running";
    if (!runtime.running) return Keep(path, nullptr, fault);
    std::string text = WriteEffectDefinition(definition);
    EffectDefinition checked;
    if (!ParseEffectDefinition(text.data(), text.size(), &checked, &fault)) return Keep(path, nullptr, fault);
    return Keep(path, LoadEffectImages(path, checked, runtime.openFile, runtime.fileSize, &fault), fault);
}

// Instances already playing it keep the effect until they end.
int EffectRelease(int effect) { return effects.erase(effect) != 0 ? 0 : -1; }

// Advances every instance but the paused one frame; the ended ones are dropped.
int EffectRuntimeUpdate() {
    if (!runtime.running) return -1;
    runtime.clockSeconds += frameSeconds;
    framePixelsLeft = effectsMostFramePixels;
    for (auto entry = instances.begin(); entry != instances.end();) {
        EffectInstance& simulation = entry->second.simulation;
        if (!entry->second.paused) AdvanceInstance(&simulation, frameSeconds * entry->second.timeScale);
        if (simulation.ended) {
            DropInstance(&simulation);
            entry = instances.erase(entry);
            continue;
        }
        ++entry;
    }
    return 0;
}

// Starts an instance of a loaded effect at (x, y): its handle, or -1 when the runtime is not
// running, the effect is unknown or the instance capacity is taken.
int EffectPlay(int effect, float x, float y) {
    auto found = effects.find(effect);
    if (!runtime.running || found == effects.end() || static_cast<int>(instances.size()) >= runtime.capacity) return -1;
    int handle = nextInstanceHandle++;
    PlayingInstance& instance = instances[handle];
    instance.effect = found->second;
    instance.depth = 0.0f;
    instance.paused = false;
    instance.timeScale = 1.0f;
    instance.look = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    StartInstance(&instance.simulation, &found->second->definition, x, y);
    return handle;
}

// Particles alive in every instance together.
int EffectLiveParticleCount() { return liveParticles; }

// 0 while the instance exists; -1 once it has ended, and for every handle when not running.
int EffectIsPlaying(int effect) { return FindInstance(effect) != nullptr ? 0 : -1; }

// Where the instance is drawn; its next births happen there.
int EffectSetPosition(int effect, float x, float y, float depth) {
    PlayingInstance* instance = FindInstance(effect);
    if (instance == nullptr) return -1;
    instance->simulation.x = x;
    instance->simulation.y = y;
    instance->depth = depth;
    return 0;
}

// Quads go to the back buffer, after (so over) everything drawn before them.
int EffectBeginDraw() {
    if (!runtime.running) return -1;
    PlatformSetDrawTargetBackBuffer();
    return 0;
}

// One instance's particles, emitter by emitter, over what is drawn already.
int EffectDrawOne(int effect) {
    PlayingInstance* instance = FindInstance(effect);
    if (instance == nullptr) return -1;
    DrawInstance(*instance->effect, instance->simulation, instance->look, runtime.screenWidth, runtime.screenHeight);
    return 0;
}

// The quad call leaves the platform's held settings as they were: nothing to put back.
int EffectEndDraw() { return runtime.running ? 0 : -1; }

// Releases every instance and effect, with the effects' images.
int EffectRuntimeEnd() {
    ForgetEverything();
    runtime.running = false;
    runtime.openFile = nullptr;
    runtime.fileSize = nullptr;
    return 0;
}

// Stopped at once, the instance is gone before the next walk; letting it finish, it ends when its
// last particle dies (at the next update if it has none).
int EffectStop(int effect, bool letFinish) {
    PlayingInstance* instance = FindInstance(effect);
    if (instance == nullptr) return -1;
    if (letFinish) {
        StopInstance(&instance->simulation);
        return 0;
    }
    DropInstance(&instance->simulation);
    instances.erase(effect);
    return 0;
}

// A paused instance is drawn as it is and neither ages nor gives birth.
int EffectPause(int effect) {
    PlayingInstance* instance = FindInstance(effect);
    if (instance == nullptr) return -1;
    instance->paused = true;
    return 0;
}

// Goes on from where it was paused.
int EffectResume(int effect) {
    PlayingInstance* instance = FindInstance(effect);
    if (instance == nullptr) return -1;
    instance->paused = false;
    return 0;
}

// A scale below 0 is taken as 0: nothing is drawn.
int EffectSetScale(int effect, float scale) {
    PlayingInstance* instance = FindInstance(effect);
    if (instance == nullptr) return -1;
    instance->look.scale = std::max(scale, 0.0f);
    return 0;
}

// Each channel is clamped to 0..1.
int EffectSetTint(int effect, float red, float green, float blue, float alpha) {
    PlayingInstance* instance = FindInstance(effect);
    if (instance == nullptr) return -1;
    instance->look.red = std::clamp(red, 0.0f, 1.0f);
    instance->look.green = std::clamp(green, 0.0f, 1.0f);
    instance->look.blue = std::clamp(blue, 0.0f, 1.0f);
    instance->look.alpha = std::clamp(alpha, 0.0f, 1.0f);
    return 0;
}

// The instance's own clock speed, on top of its file's timeScale.
int EffectSetTimeScale(int effect, float scale) {
    PlayingInstance* instance = FindInstance(effect);
    if (instance == nullptr) return -1;
    instance->timeScale = std::max(scale, 0.0f);
    return 0;
}

// The instance's live particles; -1 when it has ended.
int EffectParticleCount(int effect) {
    PlayingInstance* instance = FindInstance(effect);
    return instance == nullptr ? -1 : static_cast<int>(instance->simulation.particles.size());
}
