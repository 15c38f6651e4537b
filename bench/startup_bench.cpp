// SPDX-License-Identifier: Zlib
// startup_bench.cpp - start-up of the real program: wall time from starting the process to its
// first present, and the peak resident set by then, as medians of five runs each. The runs of
// every program given are interleaved, so one run compares them under the same load. Then the
// same again with two busy processes (yes > /dev/null) beside it, as on a machine doing other work.
//   startup_bench [game ...]      default: brisk2d-game of this build
// Runs on $DISPLAY, or on an Xvfb of its own when there is none. The game runs in the source
// tree (it finds data/ there) with the first-present probe preloaded.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static constexpr int runsPerProgram = 5;

static long long WallNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Starts Xvfb on a free display number and points DISPLAY at it; its pid, or -1.
static pid_t StartXServer() {
    int numbers[2];
    if (pipe(numbers) != 0) return -1;
    pid_t server = fork();
    if (server == 0) {
        close(numbers[0]);
        std::string fd = std::to_string(numbers[1]);
        if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(numbers[1]);
    char number[16] = {};
    ssize_t got = read(numbers[0], number, sizeof number - 1);
    close(numbers[0]);
    if (got <= 0) return -1;
    setenv("DISPLAY", (":" + std::to_string(std::atoi(number))).c_str(), 1);
    return server;
}

struct Run {
    bool ok;
    double milliseconds;
    double peakMib;
};

// One start of the program, ended by the probe at its first present.
static Run StartOnce(const std::string& program) {
    int report[2];
    if (pipe(report) != 0) return {false, 0, 0};
    long long started = WallNanoseconds();
    pid_t game = fork();
    if (game == 0) {
        close(report[0]);
        setenv("LD_PRELOAD", BRISK_PROBE_LIBRARY, 1);
        setenv("BRISK_PROBE_FD", std::to_string(report[1]).c_str(), 1);
        if (chdir(BRISK_SOURCE_DIR) != 0) _exit(127);
        if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(report[1]);
    char line[64] = {};
    ssize_t got = read(report[0], line, sizeof line - 1);
    close(report[0]);
    int status = 0;
    waitpid(game, &status, 0);
    long long presented = 0;
    long peakKib = 0;
    if (got <= 0 || std::sscanf(line, "%lld %ld", &presented, &peakKib) != 2) return {false, 0, 0};
    return {true, (presented - started) / 1e6, peakKib / 1024.0};
}

// A process that keeps a core busy, as `yes > /dev/null` does; its pid.
static pid_t StartBusyProcess() {
    pid_t busy = fork();
    if (busy == 0) {
        if (freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execlp("yes", "yes", static_cast<char*>(nullptr));
        _exit(127);
    }
    return busy;
}

// Every program started runsPerProgram times, interleaved; the medians, each against the first's.
static void MeasureStarts(const std::vector<std::string>& programs, const char* beside) {
    std::printf("start-up to the first present, %d runs each, interleaved, on DISPLAY=%s, %s\n", runsPerProgram,
                std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(none)", beside);
    std::vector<std::vector<double>> times(programs.size()), peaks(programs.size());
    for (int run = 0; run < runsPerProgram; ++run)
        for (size_t k = 0; k < programs.size(); ++k) {
            Run result = StartOnce(programs[k]);
            if (!result.ok) continue;
            times[k].push_back(result.milliseconds);
            peaks[k].push_back(result.peakMib);
        }
    for (size_t k = 0; k < programs.size(); ++k) {
        if (times[k].empty()) {
            std::printf("%s: never presented\n", programs[k].c_str());
            continue;
        }
        std::printf("%s: median %.0f ms to the first present, peak resident %.1f MiB (%zu runs)\n",
                    programs[k].c_str(), Median(times[k]), Median(peaks[k]), times[k].size());
        if (k > 0 && !times[0].empty())
            std::printf("  against the first: time x%.2f, memory x%.2f\n", Median(times[k]) / Median(times[0]),
                        Median(peaks[k]) / Median(peaks[0]));
    }
}

int main(int argc, char** argv) {
    std::vector<std::string> programs;
    for (int k = 1; k < argc; ++k) programs.push_back(argv[k]);
    if (programs.empty()) programs.push_back(BRISK_GAME_PROGRAM);
    pid_t server = std::getenv("DISPLAY") == nullptr ? StartXServer() : 0;
    MeasureStarts(programs, "nothing of ours beside it");
    std::fflush(stdout);
    pid_t busy[2] = {StartBusyProcess(), StartBusyProcess()};
    MeasureStarts(programs, "two busy processes beside it");
    for (pid_t one : busy) {
        kill(one, SIGTERM);
        waitpid(one, nullptr, 0);
    }
    if (server > 0) kill(server, SIGTERM);
    return 0;
}
