// SPDX-License-Identifier: Zlib
// platform/report.cpp - the program's one voice on stderr. Every line it prints for the player
// (a file that cannot be loaded, no audio device, no data, a failed start) goes through here,
// prefixed with the name the program was started as, so an installed `brisk2d` calls itself that.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include "platform/platform.h"
#include "platform/system.h"

static std::mutex reportLock;   // workers report bad files too; lines must not interleave

void PlatformReport(const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> hold(reportLock);
    std::fprintf(stderr, "%s: %s\n", SystemProgramName(), line);
}

const char* PlatformProgramName() { return SystemProgramName(); }
