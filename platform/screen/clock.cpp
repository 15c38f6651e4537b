// SPDX-License-Identifier: Zlib
// platform/screen/clock.cpp - the kit's millisecond clock and the frame's wait. The wait ends on
// the clock's millisecond (the frame contract in platform.h), and spends time it has to spare on
// the kit's idle work.
#include <time.h>
#include <algorithm>
#include "platform/platform.h"
#include "platform/internal.h"

// Nanoseconds of the monotonic clock since the kit's clock began (the first reading).
static int64_t ClockNanoseconds() {
    static timespec origin = [] { timespec now; clock_gettime(CLOCK_MONOTONIC, &now); return now; }();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<int64_t>(now.tv_sec) - origin.tv_sec) * 1000000000 + (now.tv_nsec - origin.tv_nsec);
}

// Milliseconds since the kit's clock began, wrapping to 0 after 2^31 - 1.
int32_t PlatformMilliseconds() {
    return static_cast<int32_t>((ClockNanoseconds() / 1000000) & 0x7FFFFFFF);
}

double PlatformPreciseMilliseconds() {
    return static_cast<double>(ClockNanoseconds()) / 1e6;
}

// The kit's idle work, done while a wait has time to spare: the textures of images that the
// workers prepared meanwhile, made one at a time (each takes a few milliseconds) while more than
// a margin of the wait is left, so the frame after it still starts on time.
static void DoIdleWork(int64_t deadline) {
    constexpr int64_t margin = 6000000;
    while (deadline - ClockNanoseconds() > margin && MakeOneTextureAhead()) {}
}

// Sleeps until the clock has advanced by the given milliseconds, so a wait worked out from a
// clock reading ends right on schedule. Wakes every few milliseconds to notice a window close.
void PlatformWait(int milliseconds) {
    constexpr int64_t sliceNanoseconds = 4000000;
    constexpr int64_t nanosecondsPerMillisecond = 1000000;
    if (milliseconds <= 0 || windowClosing) return;
    int64_t deadline = (ClockNanoseconds() / nanosecondsPerMillisecond + milliseconds) * nanosecondsPerMillisecond;
    DoIdleWork(deadline);
    for (;;) {
        int64_t now = ClockNanoseconds();
        if (now >= deadline) return;
        if (platformRunning) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return;
        }
        int64_t step = std::min(deadline - now, sliceNanoseconds);
        timespec pause = {static_cast<time_t>(step / 1000000000), static_cast<long>(step % 1000000000)};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
    }
}
