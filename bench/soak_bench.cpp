// SPDX-License-Identifier: Zlib
// soak_bench.cpp - memory over a long run: the real game in the real frame loop, played by
// scripted keys for many minutes of game time, with the resident set sampled every 1000 frames.
// Whole games over and over: Z, Space hammered through five throws, then R for another game or
// T / S / T through the menus, and now and then F9 (captures go to a temporary directory). The
// pacing wait is a no-op, so the frames run as fast as they are drawn.
//
// Runs on the display when there is one (DISPLAY), else on SDL's offscreen driver. An optional
// argument gives the number of frames.
#include <SDL.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "game/assets.h"
#include "game/game.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

static constexpr int defaultFrames = 21600;     // six minutes of game time at 60 frames a second
static constexpr int sampleEvery = 1000;
static constexpr int captureEvery = 2500;
static constexpr int menuFrames = 30;           // a menu is shown this long before its key

struct Sample {
    int frame;
    double residentMiB;
    SceneId scene;
    int games;
    int images;                                 // images in the cache so far (warm-up is loading)
};

static int totalFrames = defaultFrames;
static int framesRun = 0;
static int framesInScene = 0;
static SceneId lastScene = Startup;
static int gamesFinished = 0;
static int resultVisits = 0;
static bool scoreShown = false;                 // the next title visit starts a game
static std::vector<Sample> samples;

static int CachedImages() {
    int loaded = 0;
    for (const auto& [path, handle] : textureCache) loaded += handle != -1;
    return loaded;
}

static double ResidentMiB() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The key a player presses in this frame, pressed on even frames only so each press is a new one.
static KeyCode ScriptedKey() {
    if (framesRun % 2 == 1) return 0;
    switch (currentScene) {
    case Charge: return KeySpace;
    case Title:
        if (framesInScene < menuFrames) return 0;
        scoreShown = !scoreShown;
        return scoreShown ? KeyS : KeyZ;
    case Score: return framesInScene < menuFrames ? 0 : KeyT;
    case Result:
        if (framesInScene < menuFrames) return 0;
        return resultVisits++ % 2 == 0 ? KeyR : KeyT;
    default: return 0;
    }
}

// The frame callback: sample, put the script's keys over the snapshot, then the game's frame.
static void ScriptedFrame() {
    if (framesRun % sampleEvery == 0)
        samples.push_back({framesRun, ResidentMiB(), currentScene, gamesFinished, CachedImages()});
    if (currentScene != lastScene) {
        if (currentScene == Result) ++gamesFinished;
        lastScene = currentScene;
        framesInScene = 0;
    }
    std::memset(currentKeys, 0, sizeof currentKeys);
    if (KeyCode key = ScriptedKey(); key != 0) currentKeys[key] = 1;
    if (framesRun % captureEvery == captureEvery / 2) currentKeys[KeyF9] = 1;
    if (framesRun + 1 == totalFrames) currentKeys[KeyEscape] = 1;   // the loop ends after this frame
    GameFrame();
    ++framesRun;
    ++framesInScene;
}

static const char* SceneName(SceneId scene) {
    switch (scene) {
    case Title: return "title";
    case Result: return "result";
    case Break: return "break";
    case Score: return "score";
    case Charge: return "charge";
    default: return "-";
    }
}

int main(int argc, char** argv) {
    if (argc > 1) totalFrames = std::max(std::atoi(argv[1]), sampleEvery);
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);

    // A scratch working directory for the captures, with the game's data/ linked into it.
    fs::path original = fs::current_path();
    if (!fs::is_directory(original / "data")) {
        std::fprintf(stderr, "soak_bench: run it from the repository root (data/ is needed)\n");
        return 1;
    }
    char pattern[] = "/tmp/brisk2d-soak-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    fs::path scratch = pattern;
    fs::create_directory_symlink(original / "data", scratch / "data");
    fs::current_path(scratch);

    FrameWait = [](int) {};
    SetGameFiles(gameFiles);
    InitializeFramework();
    if (frameworkStartFailed) {
        std::fprintf(stderr, "soak_bench: the kit did not start: %s\n", PlatformStartError());
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(platformRenderer, &info);
    double startMiB = ResidentMiB();
    ChangeScene(Title);
    FrameCallback = ScriptedFrame;
    double before = PlatformPreciseMilliseconds();
    RunMainLoop();
    double seconds = (PlatformPreciseMilliseconds() - before) / 1000.0;
    samples.push_back({framesRun, ResidentMiB(), currentScene, gamesFinished, CachedImages()});
    int captures = 0;
    if (fs::is_directory("capture"))
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("capture")) ++captures;
    std::string videoDriver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no";
    std::string audioDriver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "no";
    ShutdownFramework();
    fs::current_path(original);
    fs::remove_all(scratch);

    std::printf("soak: %d frames (%.1f min of game time) in %.1f s, %s video, %s renderer, %s audio\n", framesRun,
                framesRun / 60.0 / 60.0, seconds, videoDriver.c_str(), info.name, audioDriver.c_str());
    std::printf("  %d games finished, %d captures, score %d; resident after start-up %.1f MiB\n", gamesFinished,
                captures, score, startMiB);
    std::printf("   frame  resident MiB  scene   games  images\n");
    for (const Sample& s : samples)
        std::printf("  %6d  %12.1f  %-7s %5d  %6d\n", s.frame, s.residentMiB, SceneName(s.scene), s.games, s.images);
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    const Sample& middle = samples[samples.size() / 2];
    std::printf("  growth first to last sample: %+.2f MiB; over the second half (frame %d to %d): %+.2f MiB\n",
                last.residentMiB - first.residentMiB, middle.frame, last.frame,
                last.residentMiB - middle.residentMiB);
    return 0;
}
