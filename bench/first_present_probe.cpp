// SPDX-License-Identifier: Zlib
// first_present_probe.cpp - preloaded into the game by startup_bench: at the game's first
// present it writes the wall-clock time and the peak resident set to the descriptor named by
// BRISK_PROBE_FD, and ends the process. Works on any build of the game, old or new.
#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" void SDL_RenderPresent(void*) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long peakKib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::strncmp(line, "VmHWM:", 6) == 0) peakKib = std::atol(line + 6);
        std::fclose(status);
    }
    const char* fd = std::getenv("BRISK_PROBE_FD");
    if (fd != nullptr) dprintf(std::atoi(fd), "%lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec, peakKib);
    _exit(0);
}
