// SPDX-License-Identifier: Zlib
// effects/runtime.cpp - a small particle effect runtime of our own for effects drawn over the 2D
// picture. Effects are files (docs/effects.md) loaded through the two file callbacks given at the
// start; an instance of one plays its emitters, advances 1/60 s per EffectRuntimeUpdate and is
// drawn into the back buffer between EffectBeginDraw and EffectEndDraw, each emitter's particles
// in one batch of textured quads. Random numbers come from the C library's rand().
//
// The capacity bounds both the live instances and the live particles (the most sprites drawn at
// once): an instance past it is refused, and particles past it are not born.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>
#include "effects/loader.h"
#include "platform/internal.h"
#include "effects/effects.h"
#include "platform/platform.h"

struct Particle {
    float x, y;                             // pixels from the instance's position
    float velocityX, velocityY;             // pixels per second
    float age, lifetime;                    // seconds
    float startSize, endSize;               // width in pixels
    float angle, spin;                      // degrees, degrees per second
    EffectColour tint;                      // its palette colour, white without a palette
    int emitter;                            // index into the definition's emitters
};

struct EmitterState {
    bool burstDone;                         // this cycle's burst has been born
    double carry;                           // particles owed by the rate, below one
};

struct EffectInstance {
    std::shared_ptr<const LoadedEffect> effect;
    float x, y, depth;                      // where it is drawn, in 2D screen units
    double time;                            // seconds into the current cycle
    std::vector<EmitterState> emitters;
    std::vector<Particle> particles;        // in birth order, drawn in that order
};

static struct {
    bool running = false;
    int capacity = 0;                       // most instances, and most live particles
    EffectOpenCallback openFile = nullptr;  // the only way the runtime reads a file
    EffectSizeCallback fileSize = nullptr;
    int screenWidth = backBufferWidth;      // the 2D screen that positions refer to
    int screenHeight = backBufferHeight;
    bool resetOnModeChange = true;
    bool deviceLossHandlers = false;
    bool depthTest = false;                 // particles lie flat at one depth; kept for completeness
    bool depthWrite = false;
    double clockSeconds = 0.0;              // renderer clock, 1/60 s a frame
} runtime;

static constexpr double frameSeconds = 1.0 / 60.0;
static std::map<int, std::shared_ptr<const LoadedEffect>> effects;  // loaded effect handle -> effect
static std::map<int, EffectInstance> instances;                     // instance handle -> live instance
static int nextEffectHandle = 1;
static int nextInstanceHandle = 1;
static int liveParticles = 0;
static SDL_Texture* dotTexture = nullptr;   // the soft round dot of emitters without an image
static SDL_Renderer* dotRenderer = nullptr; // the renderer the dot belongs to
static SDL_BlendMode savedBlendMode = SDL_BLENDMODE_NONE;
static Uint8 savedColour[4] = {0, 0, 0, 0};
static std::vector<SDL_Vertex> vertices;    // reused by every draw
static std::vector<int> corners;

// A 64x64 white disc, opaque inside and fading over its outer third.
static SDL_Texture* MakeDotTexture() {
    constexpr int side = 64;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float dx = (x + 0.5f) / (side / 2) - 1.0f, dy = (y + 0.5f) / (side / 2) - 1.0f;
            float fade = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 3.0f, 0.0f, 1.0f);
            static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] =
                (static_cast<Uint32>(fade * 255.0f + 0.5f) << 24) | 0xFFFFFFu;
        }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(platformRenderer, surface);
    SDL_FreeSurface(surface);
    if (texture != nullptr) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// Drops every instance and loaded effect; the dot goes with its renderer.
static void ForgetEverything() {
    instances.clear();
    effects.clear();
    liveParticles = 0;
    if (dotTexture != nullptr && platformRunning && dotRenderer == platformRenderer) SDL_DestroyTexture(dotTexture);
    dotTexture = nullptr;
}

// 0 once running; -1 when the kit has no renderer to draw with.
int EffectRuntimeStart(int capacity, EffectOpenCallback openFile, EffectSizeCallback fileSize) {
    if (!platformRunning || platformRenderer == nullptr || capacity <= 0) return -1;
    ForgetEverything();
    dotTexture = MakeDotTexture();
    dotRenderer = platformRenderer;
    runtime.running = true;
    runtime.capacity = capacity;
    runtime.openFile = openFile;
    runtime.fileSize = fileSize;
    runtime.clockSeconds = 0.0;
    return 0;
}

void EffectSetResetOnModeChange(bool enabled) { runtime.resetOnModeChange = enabled; }
// Textures live on the renderer, which survives a lost device; nothing to rebuild.
void EffectRegisterDeviceLossHandlers() { runtime.deviceLossHandlers = true; }
void EffectSetDepthTest(bool enabled) { runtime.depthTest = enabled; }
void EffectSetDepthWrite(bool enabled) { runtime.depthWrite = enabled; }

void EffectSet2DScreen(int width, int height) {
    if (width <= 0 || height <= 0) return;
    runtime.screenWidth = width;
    runtime.screenHeight = height;
}

// Loads an effect file; its handle, or -1 with one line on stderr naming the file and the fault.
int EffectLoad(const char* path) {
    std::string fault;
    std::shared_ptr<const LoadedEffect> effect;
    if (!runtime.running) fault = "the effect runtime is not running";
    else effect = LoadEffectFile(path, runtime.openFile, runtime.fileSize, &fault);
    if (effect == nullptr) {
        std::fprintf(stderr, "effect %s: %s\n", path, fault.c_str());
        return -1;
    }
    int handle = nextEffectHandle++;
    effects[handle] = effect;
    return handle;
}

// Instances already playing it keep the effect until they end.
int EffectRelease(int effect) { return effects.erase(effect) != 0 ? 0 : -1; }

static float Draw(const EffectRange& range) {
    return range.low + (range.high - range.low) * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
}

// Gives birth to up to count particles of one emitter, as many as the capacity leaves room for.
static void Spawn(EffectInstance& instance, int emitterIndex, long count) {
    constexpr float radiansPerDegree = 3.14159265f / 180.0f;
    const EmitterDefinition& emitter = instance.effect->definition.emitters[emitterIndex];
    count = std::min<long>(count, runtime.capacity - liveParticles);
    for (long i = 0; i < count; ++i) {
        Particle particle;
        particle.lifetime = Draw(emitter.lifetime);
        float direction = Draw(emitter.direction) * radiansPerDegree;
        float speed = Draw(emitter.speed);
        float radius = Draw(emitter.radius);
        particle.startSize = Draw(emitter.startSize);
        particle.endSize = emitter.endSizeGiven ? Draw(emitter.endSize) : particle.startSize;
        particle.angle = Draw(emitter.angle);
        particle.spin = Draw(emitter.spin);
        particle.tint = emitter.palette.empty() ? EffectColour{1, 1, 1}
                                                : emitter.palette[std::rand() % emitter.palette.size()];
        particle.x = radius * std::cos(direction);
        particle.y = radius * std::sin(direction);
        particle.velocityX = speed * std::cos(direction);
        particle.velocityY = speed * std::sin(direction);
        particle.age = 0.0f;
        particle.emitter = emitterIndex;
        instance.particles.push_back(particle);
        ++liveParticles;
    }
}

// Births due by the instance's time: bursts whose delay has come, and the rate over (from, to].
static void SpawnDue(EffectInstance& instance, double from, double to) {
    const EffectDefinition& definition = instance.effect->definition;
    for (size_t i = 0; i < definition.emitters.size(); ++i) {
        const EmitterDefinition& emitter = definition.emitters[i];
        EmitterState& state = instance.emitters[i];
        if (!state.burstDone && to >= emitter.delay) {
            state.burstDone = true;
            Spawn(instance, static_cast<int>(i), emitter.burst);
        }
        if (emitter.rate <= 0) continue;
        double stop = emitter.emitTime < 0 ? definition.duration : std::min<double>(definition.duration, emitter.delay + emitter.emitTime);
        double overlap = std::min(to, stop) - std::max(from, static_cast<double>(emitter.delay));
        if (overlap <= 0) continue;
        state.carry += emitter.rate * overlap;
        constexpr double roundingSlack = 1e-9;  // 120 a second over 1/60 s is two, not 1.999...
        long due = static_cast<long>(state.carry + roundingSlack);
        state.carry -= static_cast<double>(due);
        Spawn(instance, static_cast<int>(i), due);
    }
}

// Ages, moves and retires the particles of one instance by one frame.
static void AdvanceParticles(EffectInstance& instance) {
    const std::vector<EmitterDefinition>& emitters = instance.effect->definition.emitters;
    const float step = static_cast<float>(frameSeconds);
    for (Particle& particle : instance.particles) {
        const EmitterDefinition& emitter = emitters[particle.emitter];
        float keep = std::exp(-emitter.drag * step);
        particle.velocityY += emitter.gravity * step;
        particle.velocityX *= keep;
        particle.velocityY *= keep;
        particle.x += particle.velocityX * step;
        particle.y += particle.velocityY * step;
        particle.angle += particle.spin * step;
        particle.age += step;
    }
    size_t before = instance.particles.size();
    std::erase_if(instance.particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });
    liveParticles -= static_cast<int>(before - instance.particles.size());
}

// Advances every instance one frame; one whose duration is over ends, or starts over when it loops.
int EffectRuntimeUpdate() {
    if (!runtime.running) return -1;
    runtime.clockSeconds += frameSeconds;
    for (auto entry = instances.begin(); entry != instances.end();) {
        EffectInstance& instance = entry->second;
        const EffectDefinition& definition = instance.effect->definition;
        AdvanceParticles(instance);
        // A duration of a whole number of frames ends on that frame, whatever the rounding.
        constexpr double roundingSlack = 1e-6;
        double from = instance.time;
        instance.time += frameSeconds;
        if (std::fabs(instance.time - definition.duration) < roundingSlack) instance.time = definition.duration;
        SpawnDue(instance, from, std::min<double>(instance.time, definition.duration));
        if (instance.time >= definition.duration && !definition.loop) {
            liveParticles -= static_cast<int>(instance.particles.size());
            entry = instances.erase(entry);
            continue;
        }
        if (instance.time >= definition.duration) {
            instance.time -= definition.duration;
            for (EmitterState& state : instance.emitters) state = {false, 0.0};
            SpawnDue(instance, 0.0, instance.time);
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
    EffectInstance& instance = instances[handle];
    instance.effect = found->second;
    instance.x = x;
    instance.y = y;
    instance.depth = 0.0f;
    instance.time = 0.0;
    instance.emitters.assign(found->second->definition.emitters.size(), {false, 0.0});
    SpawnDue(instance, 0.0, 0.0);
    return handle;
}

int EffectLiveParticleCount() { return liveParticles; }

int EffectIsPlaying(int effect) {
    if (!runtime.running) return -1;
    return instances.count(effect) != 0 ? 0 : -1;
}

int EffectSetPosition(int effect, float x, float y, float depth) {
    auto found = instances.find(effect);
    if (!runtime.running || found == instances.end()) return -1;
    found->second.x = x;
    found->second.y = y;
    found->second.depth = depth;
    return 0;
}

// Sends out what is batched so far, so effects land over it.
int EffectBeginDraw() {
    if (!runtime.running) return -1;
    SDL_SetRenderTarget(platformRenderer, backBuffer);
    SDL_RenderFlush(platformRenderer);
    SDL_GetRenderDrawBlendMode(platformRenderer, &savedBlendMode);
    SDL_GetRenderDrawColor(platformRenderer, &savedColour[0], &savedColour[1], &savedColour[2], &savedColour[3]);
    return 0;
}

// The value of evenly spread keys at t in 0..1.
template <class Key, class Mix>
static Key KeyAt(const std::vector<Key>& keys, float t, Mix mix) {
    if (keys.size() == 1) return keys[0];
    float place = t * static_cast<float>(keys.size() - 1);
    size_t index = std::min(static_cast<size_t>(place), keys.size() - 2);
    return mix(keys[index], keys[index + 1], place - static_cast<float>(index));
}

static Uint8 Channel(float value) { return static_cast<Uint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Adds one particle's quad: its cell of the strip, turned by its angle, coloured for its age.
static void AddQuad(const Particle& particle, const EmitterDefinition& emitter, const EmitterLook& look,
                    float originX, float originY, float scaleX, float scaleY) {
    constexpr float radiansPerDegree = 3.14159265f / 180.0f;
    float t = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    float alpha = KeyAt(emitter.alpha, t, [](float a, float b, float f) { return a + (b - a) * f; });
    float width = particle.startSize + (particle.endSize - particle.startSize) * t;
    if (alpha <= 0.0f || width <= 0.0f) return;
    EffectColour colour = KeyAt(emitter.colour, t, [](const EffectColour& a, const EffectColour& b, float f) {
        return EffectColour{a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f};
    });
    SDL_Color shade = {Channel(colour.red * particle.tint.red), Channel(colour.green * particle.tint.green),
                       Channel(colour.blue * particle.tint.blue), Channel(alpha)};
    int frame = 0;
    if (emitter.frames > 1) {
        frame = emitter.frameRate > 0 ? static_cast<int>(particle.age * emitter.frameRate) % emitter.frames
                                      : std::min(emitter.frames - 1, static_cast<int>(t * static_cast<float>(emitter.frames)));
    }
    float left = 0.0f, right = 1.0f;
    if (look.texture != nullptr) {
        left = static_cast<float>(frame * look.cellWidth) / static_cast<float>(look.textureWidth);
        right = static_cast<float>((frame + 1) * look.cellWidth) / static_cast<float>(look.textureWidth);
    }
    float halfWidth = width / 2;
    float halfHeight = look.texture != nullptr ? halfWidth * look.cellHeight / look.cellWidth : halfWidth;
    float cosine = std::cos(particle.angle * radiansPerDegree), sine = std::sin(particle.angle * radiansPerDegree);
    float centreX = originX + particle.x, centreY = originY + particle.y;
    const float cornerX[4] = {-halfWidth, halfWidth, halfWidth, -halfWidth};
    const float cornerY[4] = {-halfHeight, -halfHeight, halfHeight, halfHeight};
    const float cornerU[4] = {left, right, right, left};
    const float cornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    int first = static_cast<int>(vertices.size());
    for (int k = 0; k < 4; ++k) {
        float x = centreX + cornerX[k] * cosine - cornerY[k] * sine;
        float y = centreY + cornerX[k] * sine + cornerY[k] * cosine;
        vertices.push_back({{x * scaleX, y * scaleY}, shade, {cornerU[k], cornerV[k]}});
    }
    for (int k : {0, 1, 2, 0, 2, 3}) corners.push_back(first + k);
}

// Draws one instance: each emitter's live particles, in emitter order, as one batch.
int EffectDrawOne(int effect) {
    auto found = instances.find(effect);
    if (!runtime.running || found == instances.end()) return -1;
    const EffectInstance& instance = found->second;
    const LoadedEffect& loaded = *instance.effect;
    float scaleX = static_cast<float>(backBufferWidth) / static_cast<float>(runtime.screenWidth);
    float scaleY = static_cast<float>(backBufferHeight) / static_cast<float>(runtime.screenHeight);
    for (size_t e = 0; e < loaded.definition.emitters.size(); ++e) {
        const EmitterDefinition& emitter = loaded.definition.emitters[e];
        vertices.clear();
        corners.clear();
        for (const Particle& particle : instance.particles)
            if (particle.emitter == static_cast<int>(e))
                AddQuad(particle, emitter, loaded.looks[e], instance.x, instance.y, scaleX, scaleY);
        if (corners.empty()) continue;
        SDL_Texture* texture = loaded.looks[e].texture != nullptr ? loaded.looks[e].texture : dotTexture;
        if (texture == nullptr) continue;
        SDL_SetTextureBlendMode(texture, emitter.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_RenderGeometry(platformRenderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           corners.data(), static_cast<int>(corners.size()));
    }
    return 0;
}

// Puts back the renderer's blend mode and draw colour.
int EffectEndDraw() {
    if (!runtime.running) return -1;
    SDL_SetRenderDrawBlendMode(platformRenderer, savedBlendMode);
    SDL_SetRenderDrawColor(platformRenderer, savedColour[0], savedColour[1], savedColour[2], savedColour[3]);
    return 0;
}

int EffectRuntimeEnd() {
    ForgetEverything();
    runtime.running = false;
    runtime.openFile = nullptr;
    runtime.fileSize = nullptr;
    return 0;
}
