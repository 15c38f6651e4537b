// SPDX-License-Identifier: Zlib
// scratch.h - what the tests that work on real files share: a fresh directory of their own, and
// stderr caught into a file so that a case can read the lines the program printed.
#pragma once
#include <string>
#include <vector>

// A new empty directory, brisk2d-<use>-<number> in the system's temporary directory; empty when
// none could be made.
std::string MakeScratchDirectory(const std::string& use);
// Sends stderr (descriptor 2) into the file until ReleaseStderr; gives what to hand it back.
int CatchStderr(const std::string& file);
void ReleaseStderr(int saved);
// The lines of a file (of caught stderr), without their line ends.
std::vector<std::string> CaughtLines(const std::string& file);
