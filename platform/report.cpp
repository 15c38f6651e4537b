// SPDX-License-Identifier: Zlib
// platform/report.cpp - the program's one voice on stderr. Every line it prints for the player
// (a file that cannot be loaded, no audio device, no data, a failed start) goes through here,
// prefixed with the name the program was started as, so an installed `brisk2d` calls itself that.
// Where the system keeps such lines elsewhere too (Windows' log), they go there as well.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include "platform/platform.h"
#include "platform/system.h"

static std::mutex reportLock;   // workers report bad files too; lines must not interleave

// Prints one line and keeps it; the line without the program's name, for a box.
static std::string ReportLine(const char* format, va_list arguments) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    char line[1200];
    std::snprintf(line, sizeof line, "%s: %s", SystemProgramName(), text);
    std::lock_guard<std::mutex> hold(reportLock);
    std::fprintf(stderr, "%s\n", line);
    SystemKeepReportLine(line);
    return text;
}

void PlatformReport(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ReportLine(format, arguments);
    va_end(arguments);
}

void PlatformAlert(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = ReportLine(format, arguments);
    va_end(arguments);
    std::string log = SystemReportLogPath();
    SystemShowProblem(log.empty() ? text : text + "\n\nWhat the game says goes to " + log + ".");
}

const char* PlatformProgramName() { return SystemProgramName(); }
