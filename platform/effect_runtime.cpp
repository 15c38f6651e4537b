// effect_runtime.cpp - a small particle effect runtime of our own for effects drawn over the 2D
// picture. Instances are particle bursts started by EffectPlayBurst; each lives a fixed number
// of frames, advances one frame per EffectRuntimeUpdate and is drawn into the back buffer between
// EffectBeginDraw and EffectEndDraw. Random numbers come from the C library's rand().
//
// The runtime only runs while the kit has a renderer. Bursts are drawn from primitives, so it
// holds no textures and loads no files; the file callbacks are kept for effects read from disk.
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"

struct Particle {
    float velocityX;                        // pixels per frame
    float velocityY;
    float size;                             // side of its square at the start, pixels
    Uint8 red, green, blue;
};

struct EffectInstance {
    float x, y, depth;                      // where it is drawn, in 2D screen units
    int age;                                // frames advanced so far
    int lifetime;                           // finished once age reaches it
    std::vector<Particle> particles;
};

static struct {
    bool running = false;
    int capacity = 0;                       // most instances kept, most sprites drawn in one bracket
    EffectOpenCallback openFile = nullptr;  // file access for effects read from disk
    EffectSizeCallback fileSize = nullptr;
    int screenWidth = backBufferWidth;      // the 2D screen that positions refer to
    int screenHeight = backBufferHeight;
    bool resetOnModeChange = true;
    bool deviceLossHandlers = false;
    bool depthTest = false;                 // bursts lie flat at one depth; kept for completeness
    bool depthWrite = false;
    double clockSeconds = 0.0;              // renderer clock, 1/60 s a frame
} runtime;

static std::map<int, EffectInstance> instances;  // handle -> live instance
static int nextHandle = 1;
static int spritesInBracket = 0;            // sprites drawn since EffectBeginDraw
static SDL_BlendMode savedBlendMode = SDL_BLENDMODE_NONE;
static Uint8 savedColour[4] = {0, 0, 0, 0};

// 0 once running; -1 when the kit has no renderer to draw with.
int EffectRuntimeStart(int capacity, EffectOpenCallback openFile, EffectSizeCallback fileSize) {
    if (!platformRunning || platformRenderer == nullptr || capacity <= 0) return -1;
    runtime.running = true;
    runtime.capacity = capacity;
    runtime.openFile = openFile;
    runtime.fileSize = fileSize;
    runtime.clockSeconds = 0.0;
    instances.clear();
    return 0;
}

void EffectSetResetOnModeChange(bool enabled) { runtime.resetOnModeChange = enabled; }
// Bursts own no device resources, so a lost device costs nothing to rebuild.
void EffectRegisterDeviceLossHandlers() { runtime.deviceLossHandlers = true; }
void EffectSetDepthTest(bool enabled) { runtime.depthTest = enabled; }
void EffectSetDepthWrite(bool enabled) { runtime.depthWrite = enabled; }

void EffectSet2DScreen(int width, int height) {
    if (width <= 0 || height <= 0) return;
    runtime.screenWidth = width;
    runtime.screenHeight = height;
}

// Advances every instance one frame and drops those whose lifetime is over.
int EffectRuntimeUpdate() {
    if (!runtime.running) return -1;
    constexpr double frameSeconds = 1.0 / 60.0;
    runtime.clockSeconds += frameSeconds;
    for (auto entry = instances.begin(); entry != instances.end();) {
        entry->second.age += 1;
        if (entry->second.age >= entry->second.lifetime) entry = instances.erase(entry);
        else ++entry;
    }
    return 0;
}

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

// Sends out what is batched so far, so effects land over it, and sets alpha blending.
int EffectBeginDraw() {
    if (!runtime.running) return -1;
    SDL_SetRenderTarget(platformRenderer, backBuffer);
    SDL_RenderFlush(platformRenderer);
    SDL_GetRenderDrawBlendMode(platformRenderer, &savedBlendMode);
    SDL_GetRenderDrawColor(platformRenderer, &savedColour[0], &savedColour[1], &savedColour[2], &savedColour[3]);
    SDL_SetRenderDrawBlendMode(platformRenderer, SDL_BLENDMODE_BLEND);
    spritesInBracket = 0;
    return 0;
}

// Draws one burst: particles fly out from the position, fall a little, shrink and fade.
int EffectDrawOne(int effect) {
    auto found = instances.find(effect);
    if (!runtime.running || found == instances.end()) return -1;
    constexpr float gravity = 0.12f;        // pixels per frame per frame
    const EffectInstance& burst = found->second;
    float t = static_cast<float>(burst.age) / static_cast<float>(burst.lifetime);
    float scaleX = static_cast<float>(backBufferWidth) / static_cast<float>(runtime.screenWidth);
    float scaleY = static_cast<float>(backBufferHeight) / static_cast<float>(runtime.screenHeight);
    float age = static_cast<float>(burst.age);
    Uint8 alpha = static_cast<Uint8>(255.0f * (1.0f - t));
    for (const Particle& particle : burst.particles) {
        if (spritesInBracket >= runtime.capacity) break;
        float size = particle.size * (1.0f - 0.6f * t);
        float x = (burst.x + particle.velocityX * age) * scaleX;
        float y = (burst.y + particle.velocityY * age + 0.5f * gravity * age * age) * scaleY;
        SDL_FRect square = {x - size / 2, y - size / 2, size, size};
        SDL_SetRenderDrawColor(platformRenderer, particle.red, particle.green, particle.blue, alpha);
        SDL_RenderFillRectF(platformRenderer, &square);
        ++spritesInBracket;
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
    instances.clear();
    runtime.running = false;
    runtime.openFile = nullptr;
    runtime.fileSize = nullptr;
    return 0;
}

// Starts a burst of warm sparks at (x, y) that lasts lifetimeFrames updates; its handle, or -1
// when the runtime is not running, the lifetime is not positive or the capacity is taken.
int EffectPlayBurst(float x, float y, int lifetimeFrames) {
    if (!runtime.running || lifetimeFrames <= 0 || static_cast<int>(instances.size()) >= runtime.capacity) return -1;
    constexpr int particleCount = 40;
    constexpr float twoPi = 6.28318531f;
    EffectInstance burst = {x, y, 0.0f, 0, lifetimeFrames, {}};
    burst.particles.reserve(particleCount);
    for (int i = 0; i < particleCount; ++i) {
        float angle = twoPi * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
        float speed = 1.5f + 4.5f * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
        Particle particle;
        particle.velocityX = speed * std::cos(angle);
        particle.velocityY = speed * std::sin(angle);
        particle.size = static_cast<float>(4 + std::rand() % 7);
        particle.red = 255;
        particle.green = static_cast<Uint8>(140 + std::rand() % 116);
        particle.blue = static_cast<Uint8>(40 + std::rand() % 80);
        burst.particles.push_back(particle);
    }
    int handle = nextHandle++;
    instances[handle] = burst;
    return handle;
}
