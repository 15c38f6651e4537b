// SPDX-License-Identifier: Zlib
// platform/report_linux.cpp - on Linux stderr is the player's log: a terminal, the desktop's
// journal or the file it is sent to. Nothing more to keep, nothing to show.
#include "platform/system.h"

void SystemKeepReportLine(const char*) {}

std::string SystemReportLogPath() { return ""; }

void SystemShowProblem(const std::string&) {}
