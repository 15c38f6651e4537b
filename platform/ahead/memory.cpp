// SPDX-License-Identifier: Zlib
// platform/ahead/memory.cpp - SDL's allocator for the platform: big buffers of the preparation workers
// mapped straight from the system, and blocks whose pages a worker has already touched, handed to
// the frame loop's thread when it asks for a block of that size.
//
// The first write to a fresh page costs a fault, and on some machines (virtual ones above all) a
// 1920x1080 texture's 8 MB of fresh pages take 20 ms and more to fault in: longer than a frame.
// The software renderer keeps each texture's texels in memory SDL allocates (and clears) when the
// texture is made, on the frame loop's thread. So a worker that has prepared an image also maps
// and touches a block of the texture's size, and SDL's allocator takes that block when a request
// of that size comes from the frame loop.
//
// The workers' big buffers (decoded images and sounds, the blocks) are mapped, not taken from
// malloc: freed, they go back to the system at once, where malloc would keep them in the worker
// threads' heaps for nothing else to reuse. The frame loop's own big buffers stay with malloc,
// which reuses the scratch surfaces of scaled and turned sprites from frame to frame.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/system.h"

constexpr size_t touchedBlockSmallest = 1 << 20;     // smaller buffers stay with malloc: not worth a mapping
constexpr size_t touchedBlockSlack = 4096;           // a block serves requests up to this much smaller

static std::mutex touchedLock;
static std::multimap<size_t, void*> touchedBlocks;   // size -> block, untaken
static std::unordered_map<void*, size_t> mappedBuffers;  // every mapped buffer alive -> its length
static bool allocatorInstalled = false;
static std::thread::id frameLoopThread;              // the only thread served touched blocks

// Takes a touched block for a request of this size from the frame loop's thread, or null.
static void* TakeTouchedBlock(size_t size) {
    if (size < touchedBlockSmallest || std::this_thread::get_id() != frameLoopThread) return nullptr;
    std::lock_guard<std::mutex> hold(touchedLock);
    auto found = touchedBlocks.lower_bound(size);
    if (found == touchedBlocks.end() || found->first > size + touchedBlockSlack) return nullptr;
    void* block = found->second;
    touchedBlocks.erase(found);
    return block;
}

// A buffer mapped from the system, zero-filled (ahead_linux.cpp, ahead_windows.cpp); null when
// the system refuses.
static void* MapBuffer(size_t size) {
    size_t length = 0;
    void* buffer = SystemMapZeroedMemory(size, &length);
    if (buffer == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(touchedLock);
    mappedBuffers.emplace(buffer, length);
    return buffer;
}

// The length of a mapped buffer, 0 when the pointer is malloc's.
static size_t MappedLength(void* buffer) {
    std::lock_guard<std::mutex> hold(touchedLock);
    auto found = mappedBuffers.find(buffer);
    return found == mappedBuffers.end() ? 0 : found->second;
}

// Unmaps the buffer when it is a mapped one; false when it is malloc's.
static bool UnmapBuffer(void* buffer) {
    size_t length = 0;
    {
        std::lock_guard<std::mutex> hold(touchedLock);
        auto found = mappedBuffers.find(buffer);
        if (found == mappedBuffers.end()) return false;
        length = found->second;
        mappedBuffers.erase(found);
    }
    SystemUnmapMemory(buffer, length);
    return true;
}

static bool OnWorker() { return std::this_thread::get_id() != frameLoopThread; }

static void* TouchedMalloc(size_t size) {
    if (void* block = TakeTouchedBlock(size)) return block;
    if (size >= touchedBlockSmallest && OnWorker())
        if (void* buffer = MapBuffer(size)) return buffer;
    return std::malloc(size);
}

static void* TouchedCalloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    if (void* block = TakeTouchedBlock(count * size)) {
        std::memset(block, 0, count * size);
        return block;
    }
    if (count * size >= touchedBlockSmallest && OnWorker())
        if (void* buffer = MapBuffer(count * size)) return buffer;   // fresh pages read as zeros
    return std::calloc(count, size);
}

static void* TouchedRealloc(void* buffer, size_t size) {
    size_t length = buffer != nullptr ? MappedLength(buffer) : 0;
    if (buffer == nullptr) return TouchedMalloc(size);
    if (length == 0) return std::realloc(buffer, size);
    void* moved = TouchedMalloc(size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, buffer, std::min(length, size));
    UnmapBuffer(buffer);
    return moved;
}

static void TouchedFree(void* buffer) {
    if (buffer != nullptr && !UnmapBuffer(buffer)) std::free(buffer);
}

void InstallTouchedMemoryAllocator() {
    if (allocatorInstalled) return;
    frameLoopThread = std::this_thread::get_id();
    SDL_SetMemoryFunctions(TouchedMalloc, TouchedCalloc, TouchedRealloc, TouchedFree);
    allocatorInstalled = true;
}

void OfferTouchedBlock(size_t size) {
    if (!allocatorInstalled || size < touchedBlockSmallest) return;
    size += touchedBlockSlack / 2;              // room for SDL's alignment padding
    char* block = static_cast<char*>(MapBuffer(size));
    if (block == nullptr) return;
    // Touched a mebibyte at a time: a big image's block takes long, and ending the game does not wait for it.
    constexpr size_t stretch = size_t{1} << 20;
    size_t page = SystemPageSize();
    for (size_t from = 0; from < size; from += stretch) {
        if (decodesStopping) {
            UnmapBuffer(block);
            return;
        }
        for (size_t at = from; at < std::min(size, from + stretch); at += page) block[at] = 0;
    }
    std::lock_guard<std::mutex> hold(touchedLock);
    touchedBlocks.emplace(size, block);
}

void ReleaseTouchedBlocks() {
    std::multimap<size_t, void*> untaken;
    {
        std::lock_guard<std::mutex> hold(touchedLock);
        untaken.swap(touchedBlocks);
    }
    for (auto& [size, block] : untaken) UnmapBuffer(block);
}

int TouchedBlocksWaiting() {
    std::lock_guard<std::mutex> hold(touchedLock);
    return static_cast<int>(touchedBlocks.size());
}
