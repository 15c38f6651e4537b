// touched_memory.cpp - big memory blocks whose pages a preparation worker has already touched,
// handed to SDL when the frame loop's thread asks it for a block of that size.
//
// The first write to a fresh page costs a fault, and on some machines (virtual ones above all) a
// 1920x1080 texture's 8 MB of fresh pages take 20 ms and more to fault in: longer than a frame.
// The software renderer keeps each texture's texels in memory SDL allocates (and clears) when the
// texture is made, on the frame loop's thread. So a worker that has prepared an image also
// allocates and touches a block of the texture's size, and SDL's allocator takes that block when
// a request of that size comes. Blocks are plain malloc memory: whoever frees one frees it as any.
#include <malloc.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>
#include "platform/internal.h"

constexpr size_t touchedBlockSmallest = 1 << 20;     // smaller requests are not worth the lock
constexpr size_t touchedBlockSlack = 4096;           // a block serves requests up to this much smaller

static std::mutex touchedLock;
static std::multimap<size_t, void*> touchedBlocks;   // size -> block, untaken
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

static void* TouchedMalloc(size_t size) {
    void* block = TakeTouchedBlock(size);
    return block != nullptr ? block : std::malloc(size);
}

static void* TouchedCalloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* block = TakeTouchedBlock(count * size);
    if (block == nullptr) return std::calloc(count, size);
    std::memset(block, 0, count * size);
    return block;
}

static void* TouchedRealloc(void* block, size_t size) { return std::realloc(block, size); }
static void TouchedFree(void* block) { std::free(block); }

void InstallTouchedMemoryAllocator() {
    if (allocatorInstalled) return;
    frameLoopThread = std::this_thread::get_id();
#ifdef __GLIBC__
    // Big buffers (images, sounds, blocks) straight from the system and back to it when freed:
    // glibc would otherwise raise this bound as they are freed and keep their memory in the
    // worker threads' heaps, where nothing else reuses it.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(touchedBlockSmallest));
#endif
    SDL_SetMemoryFunctions(TouchedMalloc, TouchedCalloc, TouchedRealloc, TouchedFree);
    allocatorInstalled = true;
}

void OfferTouchedBlock(size_t size) {
    if (!allocatorInstalled || size < touchedBlockSmallest) return;
    size += touchedBlockSlack / 2;              // room for SDL's alignment padding
    char* block = static_cast<char*>(std::malloc(size));
    if (block == nullptr) return;
    long page = sysconf(_SC_PAGESIZE);
    for (size_t at = 0; at < size; at += static_cast<size_t>(page)) block[at] = 0;
    block[size - 1] = 0;
    std::lock_guard<std::mutex> hold(touchedLock);
    touchedBlocks.emplace(size, block);
}

void ReleaseTouchedBlocks() {
    std::lock_guard<std::mutex> hold(touchedLock);
    for (auto& [size, block] : touchedBlocks) std::free(block);
    touchedBlocks.clear();
}

int TouchedBlocksWaiting() {
    std::lock_guard<std::mutex> hold(touchedLock);
    return static_cast<int>(touchedBlocks.size());
}
