// SPDX-License-Identifier: Zlib
// key_pixel_records.h - what key_pixel_probe writes and key_pixel_bench reads: a shared file of
// the latest pictures' frame-start and present times (CLOCK_MONOTONIC, ms) and one pixel of each
// picture as the program handed it over, a ring.
#pragma once
#include <atomic>
#include <cstdint>

struct KeyPixelRecord {
    double began;                               // the frame's first SDL_PollEvent
    double called;                              // SDL_RenderPresent called
    double presented;                           // SDL_RenderPresent returned
    uint32_t pixel;                             // the watched pixel of the window's image, 0xRRGGBB
};

constexpr uint64_t keyPixelRecordCapacity = 4096;

struct KeyPixelRecords {
    std::atomic<int> watchX, watchY;            // the pixel to record, set by the bench; -1 (or 0, 0) before
    std::atomic<uint64_t> count;                // pictures recorded so far; the latest at (count - 1) % capacity
    KeyPixelRecord frames[keyPixelRecordCapacity];
};
