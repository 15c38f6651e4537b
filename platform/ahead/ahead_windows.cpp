// SPDX-License-Identifier: Zlib
// platform/ahead/ahead_windows.cpp - memory straight from Windows' virtual memory, and the
// workers' priority.
#include <windows.h>
#include "platform/system.h"

size_t SystemPageSize() {
    SYSTEM_INFO information;
    GetSystemInfo(&information);
    return information.dwPageSize;
}

// Committed pages read as zeros until written; freed, they go straight back to Windows.
void* SystemMapZeroedMemory(size_t size, size_t* length) {
    size_t page = SystemPageSize();
    *length = (size + page - 1) / page * page;
    return VirtualAlloc(nullptr, *length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void SystemUnmapMemory(void* block, size_t) { VirtualFree(block, 0, MEM_RELEASE); }

// The window's image is SDL's own allocation; Windows has no call that faults it in at once.
void SystemFaultInPages(void*, size_t) {}

// One step below normal: the start still gets the music and the title's image in time.
void SystemLowerThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }
