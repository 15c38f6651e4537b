// SPDX-License-Identifier: Zlib
// game_frame_bench.cpp - what one frame of each scene costs on the real platform layer:
// clear, the game's update and draw, the effects, present. No pacing wait, so the figure is
// the frame's own work, to compare against its 16.7 ms slot.
//
// Runs on the display when there is one (DISPLAY), else on SDL's offscreen driver. Set
// SDL_RENDER_DRIVER=software or =opengl to pick a renderer.
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "framework/framework.h"
#include "game/assets.h"
#include "game/game.h"
#include "platform/internal.h"
#include "platform/platform.h"

static constexpr int warmUpFrames = 30;
static constexpr int measuredFrames = 240;

// One frame as the loop runs it, less the wait.
static void RunFrame() {
    PlatformPumpMessages();
    TakeInputSnapshot();
    PlatformSetBackgroundColour(128, 128, 128, 0);
    PlatformClear();
    GameFrame();
    UpdateEffects();
    PlatformPresent();
}

// Median and 95th percentile of the frame time in a scene, in ms.
static void MeasureScene(const char* name, SceneId scene) {
    ChangeScene(scene);
    std::vector<double> times;
    for (int frame = 0; frame < warmUpFrames + measuredFrames; ++frame) {
        double before = PlatformPreciseMilliseconds();
        RunFrame();
        SDL_RenderFlush(platformRenderer);
        if (frame >= warmUpFrames) times.push_back(PlatformPreciseMilliseconds() - before);
        if (currentScene != scene) ChangeScene(scene);  // stay in the scene being measured
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-8s median %6.2f ms   p95 %6.2f ms\n", name, times[times.size() / 2],
                times[times.size() * 95 / 100]);
}

int main() {
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SetGameFiles(gameFiles);
    InitializeFramework();
    if (frameworkStartFailed) {
        std::fprintf(stderr, "game_frame_bench: the kit did not start: %s\n", PlatformStartError());
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(platformRenderer, &info);
    std::printf("game frame cost (%s video, %s renderer), %d frames a scene:\n", SDL_GetCurrentVideoDriver(),
                info.name, measuredFrames);
    ChangeScene(Title);
    MeasureScene("title", Title);
    MeasureScene("charge", Charge);
    MeasureScene("break", Break);
    MeasureScene("result", Result);
    MeasureScene("score", Score);
    return ShutdownFramework();
}
