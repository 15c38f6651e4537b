// SPDX-License-Identifier: Zlib
// scratch.cpp - scratch directories and caught stderr for the tests.
#include "tests/support/scratch.h"
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

// A name no other directory has: create_directory says so when it did make it.
std::string MakeScratchDirectory(const std::string& use) {
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::random_device seed;
    for (int attempt = 0; attempt < 100 && !error; ++attempt) {
        std::filesystem::path candidate = temporary / ("brisk2d-" + use + "-" + std::to_string(seed()));
        if (std::filesystem::create_directory(candidate, error)) return candidate.generic_string();
    }
    return "";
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
