// SPDX-License-Identifier: Zlib
// scratch.cpp - scratch directories and caught stderr for the tests.
#include "tests/support/scratch.h"
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>

std::string MakeScratchDirectory(const std::string& use) {
    std::string pattern = "/tmp/brisk2d-" + use + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

int CatchStderr(const std::string& file) {
    std::fflush(stderr);
    int saved = dup(2);
    int caught = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(caught, 2);
    close(caught);
    return saved;
}

void ReleaseStderr(int saved) {
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
}

std::vector<std::string> CaughtLines(const std::string& file) {
    std::fflush(stderr);
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
