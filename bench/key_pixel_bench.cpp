// SPDX-License-Identifier: Zlib
// key_pixel_bench.cpp - key to pixel: from an XTEST key press to the first changed pixel on the X
// screen, for the real game (S to the score screen, T back to the title) and for the plain SDL2
// loop beside it (bench/plain_loop.cpp: the charge scene's sprites on SDL's software renderer
// into the window's own image, paced with SDL_Delay; S and T flip its two pictures).
//   key_pixel_bench [game ...]      default: brisk2d-game of this build
// Each program runs in a 1920x1080 Xvfb of the bench's own, with key_pixel_probe preloaded, which
// times each frame's start (its pump) and its present. The presses go to one program at a time in
// blocks of four, the others stopped (SIGSTOP), so all meet the same machine; then the same again
// with two busy processes (yes > /dev/null) beside them. Per program: the median of the presses,
// and where the time goes: key to frame start, frame start to present, present to pixel. The
// screen is read by XGetImage of one short row of pixels that the key changes and nothing else
// does, found at the start by comparing whole-screen images of both pictures; the probe reads one
// of those pixels from each picture it presents, which tells the frame that carried the change.
// Present to pixel is from SDL_RenderPresent's return: the X server has the picture by then, so it
// is the time until the bench sees it (negative when the bench sees it before the program's
// thread runs again).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include "bench/key_pixel_records.h"

namespace {

constexpr int screenWidth = 1920, screenHeight = 1080;
constexpr int rowLength = 256;                  // pixels polled per read
constexpr int pressesPerBlock = 4;
constexpr int blocks = 6;                       // 24 presses per program and condition
constexpr double giveUpMilliseconds = 600;

double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void SleepMilliseconds(double milliseconds) {
    timespec pause = {static_cast<time_t>(milliseconds / 1000),
                      static_cast<long>((milliseconds - static_cast<time_t>(milliseconds / 1000) * 1000) * 1e6)};
    nanosleep(&pause, nullptr);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * (values.size() - 1) + 0.5))];
}

// Starts Xvfb on a display number no server has taken (from 140 up, away from the numbers other
// programs' tests pick); its pid and display name, or -1 when it has ended by the time it is looked at.
pid_t StartXServer(std::string* display) {
    int number = 140;
    while (number < 400 && (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0 ||
                            access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0))
        ++number;
    *display = ":" + std::to_string(number);
    pid_t server = fork();
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);       // nothing of the bench's outlives it
        if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
        execlp("Xvfb", "Xvfb", display->c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    return server;
}

// A process that keeps a core busy, as `yes > /dev/null` does; its pid.
pid_t StartBusyProcess() {
    pid_t busy = fork();
    if (busy == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execlp("yes", "yes", static_cast<char*>(nullptr));
        _exit(127);
    }
    return busy;
}

struct Press {
    double total;                               // key to changed pixel
    bool split;                                 // the picture's frame was found in the probe's records
    double toStart, startToPresent, presentToPixel;
    double presentCall;                         // of frame start to present, the time in SDL_RenderPresent
};

struct Program {
    Program(std::string name, std::string path, std::vector<std::string> arguments = {})
        : name(std::move(name)), path(std::move(path)), arguments(std::move(arguments)) {}
    std::string name, path;
    std::vector<std::string> arguments;
    pid_t server = -1, pid = -1;
    std::string display, recordFile;
    Display* x = nullptr;
    KeyPixelRecords* records = nullptr;
    int row = -1, left = 0;                     // the polled row segment
    std::vector<int> watched;                   // offsets in it that differ between the two pictures
    std::vector<uint32_t> pictures[2];          // the segment in each picture
    uint32_t watchedValue[2] = {0, 0};          // the pixel the probe records, in each picture
    int showing = 0;                            // which picture is on the screen
    std::vector<Press> presses;
};

// The whole screen, as 0xRRGGBB.
std::vector<uint32_t> Grab(Display* x) {
    std::vector<uint32_t> pixels(static_cast<size_t>(screenWidth) * screenHeight);
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, screenWidth, screenHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    for (int y = 0; y < screenHeight; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * screenWidth], image->data + static_cast<size_t>(y) * image->bytes_per_line,
                    screenWidth * 4);
    XDestroyImage(image);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

std::vector<uint32_t> GrabSegment(const Program& program) {
    std::vector<uint32_t> pixels(rowLength);
    XImage* image = XGetImage(program.x, DefaultRootWindow(program.x), program.left, program.row, rowLength, 1,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::memcpy(pixels.data(), image->data, rowLength * 4);
    XDestroyImage(image);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

// Which of the two pictures the segment shows: 0, 1, or -1 when it matches neither.
int Showing(const Program& program, const std::vector<uint32_t>& segment) {
    if (segment.empty()) return -1;
    int votes[2] = {0, 0};
    for (int offset : program.watched)
        for (int picture = 0; picture < 2; ++picture) votes[picture] += segment[offset] == program.pictures[picture][offset];
    int half = static_cast<int>(program.watched.size() + 1) / 2;
    return votes[1] >= half && votes[1] > votes[0] ? 1 : votes[0] >= half && votes[0] > votes[1] ? 0 : -1;
}

void Tap(Display* x, KeySym key, bool down) {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), down ? True : False, CurrentTime);
    XFlush(x);
}

bool Launch(Program& program) {
    // A server that loses its number to another starting at the same moment ends: another is tried.
    for (int attempt = 0; attempt < 5 && program.x == nullptr; ++attempt) {
        program.server = StartXServer(&program.display);
        if (program.server < 0) return false;
        for (int look = 0; look < 100 && program.x == nullptr; ++look) {
            program.x = XOpenDisplay(program.display.c_str());
            if (program.x != nullptr) break;
            if (waitpid(program.server, nullptr, WNOHANG) == program.server) break;
            SleepMilliseconds(50);
        }
        SleepMilliseconds(200);
        if (program.x != nullptr && waitpid(program.server, nullptr, WNOHANG) != 0) {  // not ours that answered
            XCloseDisplay(program.x);
            program.x = nullptr;
        }
        if (program.x == nullptr) {
            kill(program.server, SIGTERM);
            waitpid(program.server, nullptr, 0);
            program.server = -1;
        }
    }
    if (program.x == nullptr) return false;
    char path[] = "/tmp/key-pixel-XXXXXX";
    int file = mkstemp(path);
    if (file < 0 || ftruncate(file, sizeof(KeyPixelRecords)) != 0) return false;
    void* shared = mmap(nullptr, sizeof(KeyPixelRecords), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    if (shared == MAP_FAILED) return false;
    program.records = static_cast<KeyPixelRecords*>(shared);
    program.recordFile = path;
    program.pid = fork();
    if (program.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);       // it may be stopped then
        setenv("DISPLAY", program.display.c_str(), 1);
        setenv("LD_PRELOAD", BRISK_KEY_PROBE_LIBRARY, 1);
        setenv("BRISK_KEY_PROBE_FILE", path, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (chdir(BRISK_SOURCE_DIR) != 0) _exit(127);
        if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
        std::vector<char*> argv = {const_cast<char*>(program.path.c_str())};
        for (std::string& argument : program.arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.path.c_str(), argv.data());
        _exit(127);
    }
    return program.pid > 0;
}

// Waits for the program's first pictures, then finds a row segment the keys change and nothing
// else does: pixels the same in two images of each picture, and different between the pictures.
bool Calibrate(Program& program) {
    double began = Now();
    while (program.records->count.load() < 30) {
        if (Now() - began > 20000) return false;
        SleepMilliseconds(50);
    }
    SleepMilliseconds(1500);                    // everything of the first screen is ready
    std::vector<uint32_t> first[2], second[2];
    KeySym keys[2] = {XK_s, XK_t};
    for (int picture = 0; picture < 2; ++picture) {
        first[picture] = Grab(program.x);
        SleepMilliseconds(150);
        second[picture] = Grab(program.x);
        Tap(program.x, keys[picture], true);
        SleepMilliseconds(50);
        Tap(program.x, keys[picture], false);
        SleepMilliseconds(700);
    }
    if (first[0].empty() || first[1].empty()) return false;
    auto usable = [&](size_t at) {
        return first[0][at] == second[0][at] && first[1][at] == second[1][at] && first[0][at] != first[1][at];
    };
    int best = 0;
    for (int y = 0; y < screenHeight; y += 2)
        for (int x = 0; x + rowLength <= screenWidth; x += rowLength / 2) {
            int count = 0;
            for (int k = 0; k < rowLength; ++k) count += usable(static_cast<size_t>(y) * screenWidth + x + k);
            if (count > best) {
                best = count;
                program.row = y;
                program.left = x;
            }
        }
    if (best < 8) return false;
    for (int k = 0; k < rowLength; ++k)
        if (usable(static_cast<size_t>(program.row) * screenWidth + program.left + k)) program.watched.push_back(k);
    for (int picture = 0; picture < 2; ++picture)
        program.pictures[picture].assign(first[picture].begin() + static_cast<size_t>(program.row) * screenWidth + program.left,
                                          first[picture].begin() + static_cast<size_t>(program.row) * screenWidth + program.left + rowLength);
    int probed = program.watched[program.watched.size() / 2];
    for (int picture = 0; picture < 2; ++picture) program.watchedValue[picture] = program.pictures[picture][probed];
    program.records->watchX.store(program.left + probed);
    program.records->watchY.store(program.row);
    program.showing = Showing(program, GrabSegment(program));
    return program.showing >= 0;
}

// One press that flips the picture: S to the second, T to the first.
void PressOnce(Program& program, std::mt19937& random) {
    SleepMilliseconds(std::uniform_real_distribution<double>(60, 140)(random));  // any phase of the frame
    int wanted = 1 - program.showing;
    KeySym key = wanted == 1 ? XK_s : XK_t;
    double pressed = Now();
    Tap(program.x, key, true);
    double seen = 0;
    for (;;) {
        SleepMilliseconds(0.1);
        std::vector<uint32_t> segment = GrabSegment(program);
        double now = Now();
        if (Showing(program, segment) == wanted) {
            seen = now;
            break;
        }
        if (now - pressed > giveUpMilliseconds) break;
    }
    Tap(program.x, key, false);
    if (seen == 0) {
        program.showing = Showing(program, GrabSegment(program));
        if (program.showing < 0) program.showing = 0;
        return;
    }
    program.showing = wanted;
    Press press = {seen - pressed, false, 0, 0, 0, 0};
    // The first picture presented since the press that carries the change, by the probe's pixel.
    // The screen has it before SDL_RenderPresent returns (SDL waits for the server), so the probe's
    // record may come a little after the pixel: it is given time to arrive.
    SleepMilliseconds(40);
    uint64_t count = program.records->count.load(std::memory_order_acquire);
    for (uint64_t k = count > 64 ? count - 64 : 0; k < count; ++k) {
        const KeyPixelRecord& record = program.records->frames[k % keyPixelRecordCapacity];
        if (record.presented < pressed || record.pixel != program.watchedValue[wanted]) continue;
        press.split = true;
        press.toStart = record.began - pressed;
        press.startToPresent = record.presented - record.began;
        press.presentToPixel = seen - record.presented;
        press.presentCall = record.presented - record.called;
        break;
    }
    program.presses.push_back(press);
}

double LoadAverage() {
    double load = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = 0;
        std::fclose(file);
    }
    return load;
}

void Measure(std::vector<Program>& programs, const char* beside, std::mt19937& random) {
    std::printf("key to pixel, %d presses each (S/T), interleaved in blocks of %d, %s; load %.2f\n",
                blocks * pressesPerBlock, pressesPerBlock, beside, LoadAverage());
    for (Program& program : programs) program.presses.clear();
    for (int block = 0; block < blocks; ++block)
        for (Program& program : programs) {
            if (program.row < 0) continue;
            kill(program.pid, SIGCONT);
            SleepMilliseconds(300);
            for (int k = 0; k < pressesPerBlock; ++k) PressOnce(program, random);
            kill(program.pid, SIGSTOP);
        }
    double plain = 0;
    for (const Program& program : programs)
        if (program.name == "plain loop") {
            std::vector<double> totals;
            for (const Press& press : program.presses) totals.push_back(press.total);
            plain = Median(totals);
        }
    for (const Program& program : programs) {
        std::vector<double> totals, toStart, startToPresent, presentToPixel, presentCall;
        for (const Press& press : program.presses) {
            totals.push_back(press.total);
            if (!press.split) continue;
            toStart.push_back(press.toStart);
            startToPresent.push_back(press.startToPresent);
            presentToPixel.push_back(press.presentToPixel);
            presentCall.push_back(press.presentCall);
        }
        if (totals.empty()) {
            std::printf("  %-12s no picture changed\n", program.name.c_str());
            continue;
        }
        std::printf("  %-12s median %6.2f ms (p10 %5.2f, p90 %5.2f, %zu presses)", program.name.c_str(), Median(totals),
                    Percentile(totals, 0.1), Percentile(totals, 0.9), totals.size());
        if (plain > 0 && program.name != "plain loop") std::printf("  x%.2f the plain loop", Median(totals) / plain);
        std::printf("\n               key to frame start %5.2f, frame start to present %5.2f (in SDL_RenderPresent %4.2f),"
                    " present to pixel %4.2f (p90 %4.2f); medians of %zu\n", Median(toStart), Median(startToPresent),
                    Median(presentCall), Median(presentToPixel), Percentile(presentToPixel, 0.9), toStart.size());
        std::printf("               %s\n", program.path.c_str());
    }
    std::fflush(stdout);
}

std::string Processor() {
    std::string name = "unknown";
    if (FILE* file = std::fopen("/proc/cpuinfo", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, file) != nullptr)
            if (std::strncmp(line, "model name", 10) == 0) {
                name = std::strchr(line, ':') ? std::strchr(line, ':') + 2 : line;
                name.erase(name.find_last_not_of("\n ") + 1);
                break;
            }
        std::fclose(file);
    }
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    prctl(PR_SET_TIMERSLACK, 1000UL);           // the screen is read every 0.1 ms, not every 0.15
    signal(SIGPIPE, SIG_IGN);                   // a closed stdout ends nothing early: the clean-up still runs
    std::vector<Program> programs;
    for (int k = 1; k < argc; ++k) programs.emplace_back(argc > 2 ? "game " + std::to_string(k) : "game", argv[k]);
    if (programs.empty()) programs.emplace_back("game", BRISK_GAME_PROGRAM);
    programs.emplace_back("plain loop", BRISK_PLAIN_LOOP, std::vector<std::string>{BRISK_SOURCE_DIR "/data"});
    std::printf("processor: %s, %ld cores\n", Processor().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    for (Program& program : programs)
        if (!Launch(program)) std::printf("  %s: could not start it on an Xvfb of its own\n", program.path.c_str());
    for (Program& program : programs) {
        if (program.pid <= 0) continue;
        if (!Calibrate(program)) {
            std::printf("  %s: found no pixels that S and T change\n", program.path.c_str());
            program.row = -1;
        }
        kill(program.pid, SIGSTOP);
    }
    std::mt19937 random(31);
    Measure(programs, "nothing of ours beside them", random);
    pid_t busy[2] = {StartBusyProcess(), StartBusyProcess()};
    Measure(programs, "two busy processes (yes > /dev/null) beside them", random);
    for (pid_t one : busy) {
        kill(one, SIGTERM);
        waitpid(one, nullptr, 0);
    }
    for (Program& program : programs) {
        if (program.pid > 0) {
            kill(program.pid, SIGCONT);
            kill(program.pid, SIGTERM);
            waitpid(program.pid, nullptr, 0);
        }
        if (program.x != nullptr) XCloseDisplay(program.x);
        if (program.server > 0) {
            kill(program.server, SIGTERM);
            waitpid(program.server, nullptr, 0);
        }
        if (!program.recordFile.empty()) unlink(program.recordFile.c_str());
    }
    return 0;
}
