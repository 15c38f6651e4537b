// SPDX-License-Identifier: Zlib
// platform/ahead/ahead_linux.cpp - memory straight from the kernel, and the workers' priority.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cstdint>
#include "platform/system.h"

size_t SystemPageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// One of 2 MiB or more starts on a 2 MiB boundary and asks for huge pages: in a virtual machine
// each page's first write traps, and a huge page takes one trap where 4 KiB pages take 512.
void* SystemMapZeroedMemory(size_t size, size_t* length) {
    constexpr size_t hugePage = size_t{2} << 20;
    *length = size;
    size_t span = size >= hugePage ? size + hugePage : size;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* buffer = static_cast<char*>(mapped);
    if (span != size) {
        size_t page = SystemPageSize();
        *length = (size + page - 1) / page * page;
        char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(buffer) + hugePage - 1) & ~(hugePage - 1));
        if (aligned != buffer) munmap(buffer, static_cast<size_t>(aligned - buffer));
        size_t after = static_cast<size_t>(buffer + span - (aligned + *length));
        if (after != 0) munmap(aligned + *length, after);
        buffer = aligned;
        madvise(buffer, *length, MADV_HUGEPAGE);
    }
    return buffer;
}

void SystemUnmapMemory(void* block, size_t length) { munmap(block, length); }

// Pages made in one call rather than a trap each; refused before Linux 5.14, which is no matter.
void SystemFaultInPages(void* start, size_t length) {
    uintptr_t page = SystemPageSize();
    uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
    uintptr_t end = reinterpret_cast<uintptr_t>(start) + length;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

// A nice value for this thread alone: Linux gives each thread its own.
void SystemLowerThreadPriority() {
    constexpr int workerNiceness = 10;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), workerNiceness);
}
