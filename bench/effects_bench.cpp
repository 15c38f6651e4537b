// effects_bench - what a frame of 8000 live particles costs on the software renderer: the effect
// runtime's update and draw (UpdateEffects, one batch of textured quads per emitter), against the
// same count of the same sprite, with the same spread of places, sizes, turns and tints, drawn one
// by one through DrawTextureEx. The two kinds of frame alternate; medians and their ratio print.
// Each frame ends with a one-pixel read of the back buffer so that the renderer's work is counted.
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

constexpr int particleCount = 8000;
constexpr int warmUpFrames = 20;
constexpr int measuredFrames = 120;

struct Sprite {
    float x, y, size, angle, spin;
    Color colour;
};

double TimeFrame(void (*draw)()) {
    Uint64 start = SDL_GetPerformanceCounter();
    PlatformClear();
    draw();
    Uint32 pixel = 0;
    SDL_Rect one = {960, 540, 1, 1};
    SDL_RenderReadPixels(platformRenderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return (SDL_GetPerformanceCounter() - start) * 1000.0 / SDL_GetPerformanceFrequency();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

float Between(float low, float high) { return low + (high - low) * static_cast<float>(std::rand()) / RAND_MAX; }

std::string sparkPath;
std::vector<Sprite> sprites;

// The sprites the runtime's particles look like: a disc of radius up to 420 around the centre,
// 16..32 pixels wide, turning, half to fully opaque, tinted.
void MakeSprites() {
    for (int i = 0; i < particleCount; ++i) {
        float direction = Between(0, 6.2831853f), distance = Between(0, 420);
        sprites.push_back({960 + distance * std::cos(direction), 540 + distance * std::sin(direction), Between(16, 32),
                           Between(0, 360), Between(-180, 180),
                           (static_cast<Color>(Between(128, 255)) << 24) | 0x00FFC060u});
    }
}

void DrawThroughTextureCalls() {
    constexpr float sparkSide = 48, radiansPerDegree = 3.14159265f / 180;
    for (Sprite& sprite : sprites) {
        sprite.angle += sprite.spin / 60;
        float scale = sprite.size / sparkSide;
        DrawTextureEx(sparkPath, {sprite.x - sparkSide / 2, sprite.y - sparkSide / 2}, sprite.colour,
                      SpriteRect{0, 0, 48, 48}, {sparkSide / 2, sparkSide / 2}, {scale, scale},
                      sprite.angle * radiansPerDegree);
    }
}

void DrawThroughRuntime() { UpdateEffects(); }

}  // namespace

int main() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    std::srand(1);
    std::filesystem::path scratch = std::filesystem::temp_directory_path() / "brisk2d-effects-bench";
    std::filesystem::create_directories(scratch);
    std::filesystem::copy_file(BRISK_DATA_DIR "/effects/spark.png", scratch / "spark.png",
                               std::filesystem::copy_options::overwrite_existing);
    sparkPath = (scratch / "spark.png").string();
    std::string effectPath = (scratch / "bench.json").string();
    std::ofstream(effectPath) << "{\"duration\": 600, \"emitters\": [{\"image\": \"spark.png\", \"burst\": 8000, "
                                 "\"lifetime\": 60, \"speed\": [0, 840], \"drag\": 2, \"startSize\": [16, 32], "
                                 "\"angle\": [0, 360], \"spin\": [-180, 180], \"colour\": \"#ffc060\", "
                                 "\"alpha\": [1, 0.5]}]}";

    PlatformSetWindowed(true);
    PlatformSetWindowSize(960, 540);
    if (PlatformStart() != 0) {
        std::printf("could not start: %s\n", PlatformStartError());
        return 0;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(platformRenderer, &info);
    InitializeEffects();
    PlatformSetBackgroundColour(128, 128, 128, 0);
    if (PlayEffect(effectPath, {960, 540}) == -1) return 0;
    MakeSprites();

    std::vector<double> runtimeFrames, textureFrames;
    for (int frame = 0; frame < warmUpFrames + measuredFrames; ++frame) {
        double runtime = TimeFrame(DrawThroughRuntime);
        double texture = TimeFrame(DrawThroughTextureCalls);
        if (frame < warmUpFrames) continue;
        runtimeFrames.push_back(runtime);
        textureFrames.push_back(texture);
    }
    std::printf("renderer %s, %d live particles (runtime count %d), median of %d frames\n", info.name, particleCount,
                CountEffectParticles(), measuredFrames);
    std::printf("  effect runtime (update + batched draw): %7.2f ms\n", Median(runtimeFrames));
    std::printf("  DrawTextureEx, one call a sprite:       %7.2f ms\n", Median(textureFrames));
    std::printf("  texture calls / runtime:                %7.2f\n", Median(textureFrames) / Median(runtimeFrames));
    ShutdownEffects();
    PlatformReleaseAllImages();
    PlatformEnd();
    std::filesystem::remove_all(scratch);
    return 0;
}
