// SPDX-License-Identifier: Zlib
// quads_bench - frames of 8000 live particles on the software renderer, drawn as one quad batch
// (PlatformDrawQuads) by our CPU rasteriser and by SDL's own geometry rasteriser on the same quads:
// 16 px turning with alpha, 32 px upright additive, 32 px turning additive and alpha, and the spread
// the effect runtime makes (16 to 32 px, turning, half to fully opaque). The two kinds of frame
// alternate, which goes first swapping each frame; medians of the wall clock, of the whole process's
// processor time (all cores), and the ratio print.
// A frame is a clear, the batch, and a one-pixel read of the back buffer so that the work is counted.
// The processor's name and the loops our rows took head the table, so figures from two machines
// are not compared blind.
//   quads_bench [WORDS]      only the rows whose name holds WORDS (say "32 px, turning, alpha")
#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "platform/images/quad_raster.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/platform.h"
#include "bench/frame_timing.h"

namespace {

constexpr int particleCount = 8000;
constexpr int warmUpFrames = 3;
constexpr int measuredFrames = 21;
constexpr float spreadRadius = 420;         // particles lie in a disc this wide around the centre
constexpr float twoPi = 6.2831853f;

struct Particle {
    float x, y, size, angle, spin;          // spin: radians a frame
    Uint8 alpha;
};

struct Row {
    const char* name;
    float smallest, largest;                // size in pixels
    bool turning, additive;
};

std::vector<Particle> particles;
std::vector<QuadVertex> corners;

// Processor time of every thread of the process: ours runs on several.
double ProcessCpuMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The processor as the system names it ("model name" in /proc/cpuinfo), "unknown" elsewhere.
std::string ProcessorName() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("model name", 0) != 0) continue;
        size_t colon = line.find(':');
        if (colon != std::string::npos) return line.substr(line.find_first_not_of(" \t", colon + 1));
    }
    return "unknown";
}

// 8000 particles in a disc round the centre, sized, turned and faded as the row says.
void MakeParticles(const Row& row, std::mt19937* random) {
    std::uniform_real_distribution<float> unit(0, 1);
    particles.clear();
    for (int i = 0; i < particleCount; ++i) {
        float direction = unit(*random) * twoPi, distance = unit(*random) * spreadRadius;
        particles.push_back({960 + distance * std::cos(direction), 540 + distance * std::sin(direction),
                             row.smallest + (row.largest - row.smallest) * unit(*random),
                             row.turning ? unit(*random) * twoPi : 0, row.turning ? (unit(*random) - 0.5f) / 10 : 0,
                             static_cast<Uint8>(128 + unit(*random) * 127)});
    }
}

// Moves the particles a frame on and lays their corners out, tinted orange.
void StepParticles() {
    corners.clear();
    for (Particle& p : particles) {
        p.angle += p.spin;
        float half = p.size / 2, c = std::cos(p.angle) * half, s = std::sin(p.angle) * half;
        const float offsets[4][4] = {{-c + s, -s - c, 0, 0}, {c + s, s - c, 1, 0}, {c - s, s + c, 1, 1}, {-c - s, -s + c, 0, 1}};
        for (const auto& o : offsets) corners.push_back({p.x + o[0], p.y + o[1], o[2], o[3], 255, 192, 96, p.alpha});
    }
}

}  // namespace

// Each row: frames of ours and SDL's alternating, then the medians and their ratio.
int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : nullptr;
    UseSoftwareRendererHere();
    PlatformSetWindowed(true);
    PlatformSetWindowSize(pictureWidth, pictureHeight);
    if (PlatformStart() != 0) {
        std::printf("could not start: %s\n", PlatformStartError());
        return 0;
    }
    int spark = PlatformLoadImage(BRISK_DATA_DIR "/effects/spark.png", 0);
    if (spark == -1) {
        std::printf("no spark image\n");
        PlatformEnd();
        return 0;
    }
    if (SoftwareBackBufferSurface() == nullptr)
        std::printf("the back buffer's pixels are not open to the CPU here: both columns are SDL's\n");
    PlatformSetBackgroundColour(32, 32, 48, 0);
    const Row rows[] = {
        {"16 px, turning, alpha", 16, 16, true, false},
        {"32 px, upright, additive", 32, 32, false, true},
        {"32 px, turning, additive", 32, 32, true, true},
        {"32 px, turning, alpha", 32, 32, true, false},
        {"16-32 px, turning, alpha", 16, 32, true, false},
    };
    std::printf("processor: %s, %u threads; spans: %s; band workers: %d beside the caller\n", ProcessorName().c_str(),
                std::thread::hardware_concurrency(), QuadSpanPath(), CoreWorkerCount());
    std::printf("software renderer, %d live particles of spark.png in one batch, median of %d frames (ms)\n",
                particleCount, measuredFrames);
    std::printf("  %-26s %9s %9s %7s   %s\n", "", "ours", "SDL's", "ratio", "processor time, all threads: ours, SDL's");
    std::mt19937 random(1);
    for (const Row& row : rows) {
        MakeParticles(row, &random);
        if (only != nullptr && std::strstr(row.name, only) == nullptr) continue;
        std::vector<double> frames[2], cpu[2];  // [0] ours, [1] SDL's
        for (int frame = 0; frame < warmUpFrames + measuredFrames; ++frame) {
            StepParticles();
            for (int turn = 0; turn < 2; ++turn) {
                int which = (frame + turn) % 2;
                quadRasterEnabled = which == 0;
                double cpuBefore = ProcessCpuMilliseconds();
                double wall = TimeFrame([&] {
                    PlatformDrawQuads(spark, corners.data(), particleCount, row.additive);
                });
                double cpuTaken = ProcessCpuMilliseconds() - cpuBefore;
                if (frame < warmUpFrames) continue;
                frames[which].push_back(wall);
                cpu[which].push_back(cpuTaken);
            }
        }
        std::printf("  %-26s %9.2f %9.2f %7.1f   %.2f, %.2f\n", row.name, Median(frames[0]), Median(frames[1]),
                    Median(frames[1]) / Median(frames[0]), Median(cpu[0]), Median(cpu[1]));
        std::fflush(stdout);
    }
    quadRasterEnabled = true;
    PlatformReleaseAllImages();
    PlatformEnd();
    return 0;
}
