// SPDX-License-Identifier: Zlib
// frame_loop_bench.cpp - runs the real frame loop for 600 frames on the real platform layer
// (SDL's offscreen driver when there is no display, else the display) and prints how well the
// loop keeps its schedule and what the waiting costs in CPU time.
//
// Scheduled present of a frame: the loop's own schedule on the kit's clock, periodStartTime +
// (frameCount - 1) * 1000 / 60 (the loop begins the frame its estimated cost ahead of that).
// Actual present: the clock reading the loop takes after the frame's present, to the nanosecond.
#include <SDL.h>
#include <sys/resource.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "game/assets.h"
#include "platform/internal.h"
#include "platform/platform.h"

static constexpr int benchFrames = 600;

struct FrameRecord {
    double start;                               // ms, the loop's frame-start clock reading
    double presented;                           // ms, the loop's clock reading after present
    int32_t frameCount;
    int32_t periodStartTime;
};

static std::vector<FrameRecord> records;
static double lastReading = 0;                  // precise value of the latest clock reading
static bool insideFrame = false;                // the next clock reading is the after-present one

// The kit's own clock, read once for both the loop and the record.
static int32_t RecordingClock() {
    double now = PlatformPreciseMilliseconds();
    if (insideFrame) {
        records.back().presented = now;
        insideFrame = false;
    }
    lastReading = now;
    return static_cast<int32_t>(static_cast<int64_t>(now) & 0x7FFFFFFF);
}

static double waitCpuSeconds = 0;               // CPU time the loop's thread used while waiting
static double waitMilliseconds = 0;             // wall time the loop spent waiting

static double CpuSeconds(int who);

// The kit's own wait, with what it cost.
static void MeasuredWait(int milliseconds) {
    double cpuBefore = CpuSeconds(RUSAGE_THREAD);
    double before = PlatformPreciseMilliseconds();
    PlatformWait(milliseconds);
    waitMilliseconds += PlatformPreciseMilliseconds() - before;
    waitCpuSeconds += CpuSeconds(RUSAGE_THREAD) - cpuBefore;
}

static void BenchFrame() {
    records.push_back({lastReading, 0, frameCount, periodStartTime});
    insideFrame = true;
    if (static_cast<int>(records.size()) == benchFrames) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);                   // this frame completes; the next pump ends the loop
    }
}

// CPU time of the whole process (renderer threads too), or of the calling thread only.
static double CpuSeconds(int who) {
    rusage usage;
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

static double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(std::ceil(fraction * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

int main() {
    bool noDisplay = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    if (noDisplay) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    records.reserve(benchFrames);
    SetGameFiles(gameFiles);
    InitializeFramework();
    if (frameworkStartFailed) {
        std::fprintf(stderr, "frame_loop_bench: could not start: %s\n", PlatformStartError());
        return 1;
    }
    SDL_RendererInfo renderer = {};
    SDL_GetRendererInfo(platformRenderer, &renderer);
    std::string driver = SDL_GetCurrentVideoDriver();
    FrameCallback = BenchFrame;
    FrameClock = RecordingClock;
    FrameWait = MeasuredWait;

    double cpuBefore = CpuSeconds(RUSAGE_SELF);
    RunMainLoop();
    double cpuUsed = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    ShutdownFramework();

    std::vector<double> deviations;
    double workTotal = 0;
    for (size_t frame = 0; frame < records.size(); ++frame) {
        workTotal += records[frame].presented - records[frame].start;
        if (frame == 0) continue;
        const FrameRecord& record = records[frame];
        double scheduled = record.periodStartTime + (record.frameCount - 1) * 1000 / 60;
        deviations.push_back(std::fabs(record.presented - scheduled));
    }
    size_t frames = records.size();
    double meanInterval = (records.back().presented - records.front().presented) / (frames - 1);
    std::printf("frame loop, %zu frames, video driver %s, renderer %s\n", frames, driver.c_str(), renderer.name);
    std::printf("  mean frame interval        %8.3f ms  (target 16.667)\n", meanInterval);
    std::printf("  |presented - due| p50   %8.3f ms\n", Percentile(deviations, 0.50));
    std::printf("  |presented - due| p99   %8.3f ms\n", Percentile(deviations, 0.99));
    std::printf("  |presented - due| max   %8.3f ms\n", Percentile(deviations, 1.0));
    std::printf("  frame work (start to presented) per frame %8.3f ms\n", workTotal / frames);
    std::printf("  CPU time of the process per frame         %8.3f ms\n", cpuUsed * 1000 / frames);
    std::printf("  waiting per frame: wall %.3f ms, CPU of the waiting thread %.3f ms\n", waitMilliseconds / frames,
                waitCpuSeconds * 1000 / frames);
    return 0;
}
