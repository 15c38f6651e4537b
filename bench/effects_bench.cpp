// SPDX-License-Identifier: Zlib
// effects_bench - what a frame of 8000 live particles costs on the software renderer: the effect
// runtime's update and draw (UpdateEffects, one batch of textured quads per emitter), against the
// same count of the same sprite, with the same spread of places, sizes, turns and tints, drawn one
// by one through DrawTextureEx; once with turning sprites, once upright (where the software renderer
// copies rectangles instead of rasterising triangles). The two kinds of frame alternate; medians
// and their ratio print.
// Each frame ends with a one-pixel read of the back buffer so that the renderer's work is counted.
// First, the simulation alone (no renderer): a step of 8000 live particles, with the plain keys,
// with the accelerations and curves that cost most, and with turbulence and a ground to bounce on.
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/internal.h"
#include "effects/effects.h"
#include "effects/simulation.h"
#include "platform/platform.h"
#include "bench/frame_timing.h"

namespace {

constexpr int particleCount = 8000;
constexpr int warmUpFrames = 10;
constexpr int measuredFrames = 60;

struct Sprite {
    float x, y, size, angle, spin;
    Color colour;
};

// The thread's own processor time: on a shared, busy machine it says more than the wall clock.
double CpuMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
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

bool turning = true;                    // false: every sprite upright, no spin

void DrawThroughTextureCalls() {
    constexpr float sparkSide = 48, radiansPerDegree = 3.14159265f / 180;
    for (Sprite& sprite : sprites) {
        sprite.angle = turning ? sprite.angle + sprite.spin / 60 : 0;
        float scale = sprite.size / sparkSide;
        DrawTextureEx(sparkPath, {sprite.x - sparkSide / 2, sprite.y - sparkSide / 2}, sprite.colour,
                      SpriteRect{0, 0, 48, 48}, {sparkSide / 2, sparkSide / 2}, {scale, scale},
                      sprite.angle * radiansPerDegree);
    }
}

void DrawThroughRuntime() { UpdateEffects(); }

// Median milliseconds of one simulation step of an effect whose burst fills the capacity.
double SimulationStep(const std::string& text) {
    EffectDefinition definition;
    std::string fault;
    if (!ParseEffectDefinition(text.data(), text.size(), &definition, &fault)) {
        std::printf("  bench effect refused: %s\n", fault.c_str());
        return 0;
    }
    liveParticles = 0;
    particleCapacity = particleCount;
    EffectInstance instance;
    StartInstance(&instance, &definition, 960, 540);
    std::vector<double> steps;
    for (int frame = 0; frame < warmUpFrames + measuredFrames; ++frame) {
        double before = CpuMilliseconds();
        AdvanceInstance(&instance, 1.0 / 60);
        if (frame >= warmUpFrames) steps.push_back(CpuMilliseconds() - before);
    }
    DropInstance(&instance);
    return Median(steps);
}

void ReportSimulation() {
    const std::string plain = "{\"duration\": 600, \"emitters\": [{\"burst\": 8000, \"lifetime\": 60, "
                              "\"speed\": [0, 840], \"drag\": 2, \"gravity\": 100, \"spin\": [-180, 180]}]}";
    const std::string busy = "{\"duration\": 600, \"emitters\": [{\"burst\": 8000, \"lifetime\": 60, \"shape\": \"ring\", "
                             "\"shapeWidth\": 400, \"shapeHeight\": 400, \"speed\": [0, 840], \"drag\": 2, \"gravity\": 100, "
                             "\"accelerationX\": 30, \"radialAcceleration\": [-200, 200], \"tangentialAcceleration\": [50, 150], "
                             "\"speedCurve\": [{\"at\": 0, \"value\": 1}, {\"at\": 0.5, \"value\": 0.2, \"ease\": \"inOut\"}, {\"at\": 1, \"value\": 1}], "
                             "\"spin\": [-180, 180]}]}";
    std::printf("simulation alone, %d live particles, median step of %d (ms of the thread's processor time)\n",
                particleCount, measuredFrames);
    std::printf("  %-40s %8.3f\n", "speed, drag, gravity, spin", SimulationStep(plain));
    std::printf("  %-40s %8.3f\n", "plus accelerations and a speed curve", SimulationStep(busy));
    const std::string swirling = "{\"duration\": 600, \"emitters\": [{\"burst\": 8000, \"lifetime\": 60, "
                                 "\"speed\": [0, 840], \"drag\": 2, \"gravity\": 100, \"spin\": [-180, 180], "
                                 "\"turbulence\": 300, \"turbulenceScale\": 80, \"ground\": \"line\", \"groundY\": 200, "
                                 "\"groundHit\": \"bounce\"}]}";
    std::printf("  %-40s %8.3f\n", "plus turbulence and a ground to bounce on", SimulationStep(swirling));
}

}  // namespace

int main() {
    UseSoftwareRendererHere();
    std::srand(1);
    ReportSimulation();
    std::filesystem::path scratch = std::filesystem::temp_directory_path() / "brisk2d-effects-bench";
    std::filesystem::create_directories(scratch);
    std::filesystem::copy_file(BRISK_DATA_DIR "/effects/spark.png", scratch / "spark.png",
                               std::filesystem::copy_options::overwrite_existing);
    sparkPath = (scratch / "spark.png").string();
    std::string effectPath = (scratch / "bench.json").string(), uprightPath = (scratch / "upright.json").string();
    const std::string common = "{\"duration\": 600, \"emitters\": [{\"image\": \"spark.png\", \"burst\": 8000, "
                               "\"lifetime\": 60, \"speed\": [0, 840], \"drag\": 2, \"startSize\": [16, 32], "
                               "\"colour\": \"#ffc060\", \"alpha\": [1, 0.5]";
    std::ofstream(effectPath) << common << ", \"angle\": [0, 360], \"spin\": [-180, 180]}]}";
    std::ofstream(uprightPath) << common << "}]}";

    PlatformSetWindowed(true);
    PlatformSetWindowSize(960, 540);
    if (PlatformStart() != 0) {
        std::printf("could not start: %s\n", PlatformStartError());
        return 0;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(platformRenderer, &info);
    PlatformSetBackgroundColour(128, 128, 128, 0);
    MakeSprites();
    std::printf("renderer %s, %d live particles, median of %d frames (ms)\n", info.name, particleCount, measuredFrames);
    std::printf("  %-9s %14s %14s %8s\n", "sprites", "effect runtime", "DrawTextureEx", "ratio");
    for (bool turned : {true, false}) {
        turning = turned;
        playingEffects.clear();
        InitializeEffects();
        if (PlayEffect(turned ? effectPath : uprightPath, {960, 540}) == -1) return 0;
        std::vector<double> runtimeFrames, textureFrames, runtimeCpu, textureCpu;
        for (int frame = 0; frame < warmUpFrames + measuredFrames; ++frame) {
            double cpuBefore = CpuMilliseconds();
            double runtime = TimeFrame(DrawThroughRuntime);
            double cpuBetween = CpuMilliseconds();
            double texture = TimeFrame(DrawThroughTextureCalls);
            double cpuAfter = CpuMilliseconds();
            if (frame < warmUpFrames) continue;
            runtimeFrames.push_back(runtime);
            textureFrames.push_back(texture);
            runtimeCpu.push_back(cpuBetween - cpuBefore);
            textureCpu.push_back(cpuAfter - cpuBetween);
        }
        if (CountEffectParticles() != particleCount) std::printf("  (only %d particles alive)\n", CountEffectParticles());
        std::printf("  %-9s %14.2f %14.2f %8.2f   wall clock\n", turned ? "turning" : "upright", Median(runtimeFrames),
                    Median(textureFrames), Median(textureFrames) / Median(runtimeFrames));
        std::printf("  %-9s %14.2f %14.2f %8.2f   processor time of the thread\n", "", Median(runtimeCpu),
                    Median(textureCpu), Median(textureCpu) / Median(runtimeCpu));
    }
    ShutdownEffects();
    PlatformReleaseAllImages();
    PlatformEnd();
    std::filesystem::remove_all(scratch);
    return 0;
}
