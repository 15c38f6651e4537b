// SPDX-License-Identifier: Zlib
// key_pixel_probe.cpp - preloaded (LD_PRELOAD) by key_pixel_bench into the game and into the plain
// loop alike. For every picture it records when its frame began (the first SDL_PollEvent after
// the previous SDL_RenderPresent: the frame's pump) and when the picture was handed to the display
// (SDL_RenderPresent returned; on X11 the server has the picture by then), on CLOCK_MONOTONIC in
// milliseconds, and the pixel the bench watches as the window's image has it, into a shared file
// the bench reads while the program runs, so the bench knows which present carried a change. It
// changes nothing the program does (both draw with the software renderer into the window's image).
//   BRISK_KEY_PROBE_FILE   the file (the bench makes it, of sizeof(KeyPixelRecords) bytes)
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <cstdlib>
#include "bench/key_pixel_records.h"

namespace {

KeyPixelRecords* records = nullptr;
double frameBegan = 0;                          // the current frame's first poll; 0 before it
bool presentedSincePoll = true;                 // the next poll begins a frame

double NowMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Mapping {
    Mapping() {
        const char* path = std::getenv("BRISK_KEY_PROBE_FILE");
        if (path == nullptr) return;
        int file = open(path, O_RDWR | O_CLOEXEC);
        if (file < 0) return;
        void* shared = mmap(nullptr, sizeof(KeyPixelRecords), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        close(file);
        if (shared != MAP_FAILED) records = static_cast<KeyPixelRecords*>(shared);
    }
} mapping;

}  // namespace

extern "C" {

int SDL_PollEvent(SDL_Event* event) {
    static auto real = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    if (presentedSincePoll) {
        frameBegan = NowMilliseconds();
        presentedSincePoll = false;
    }
    return real(event);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto real = reinterpret_cast<void (*)(SDL_Renderer*)>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    double called = NowMilliseconds();
    real(renderer);
    double presented = NowMilliseconds();
    presentedSincePoll = true;
    if (records == nullptr) return;
    uint32_t pixel = 0;
    int x = records->watchX.load(), y = records->watchY.load();
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    SDL_Surface* image = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (image != nullptr && image->format->BytesPerPixel == 4 && x >= 0 && y >= 0 && x < image->w && y < image->h) {
        uint32_t raw = static_cast<const uint32_t*>(image->pixels)[y * (image->pitch / 4) + x];
        Uint8 red = 0, green = 0, blue = 0;
        SDL_GetRGB(raw, image->format, &red, &green, &blue);
        pixel = (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
    }
    uint64_t index = records->count.load(std::memory_order_relaxed);
    KeyPixelRecord& record = records->frames[index % keyPixelRecordCapacity];
    record.began = frameBegan;
    record.called = called;
    record.presented = presented;
    record.pixel = pixel;
    records->count.store(index + 1, std::memory_order_release);
}

}  // extern "C"
