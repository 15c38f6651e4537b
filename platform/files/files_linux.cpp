// SPDX-License-Identifier: Zlib
// platform/files/files_linux.cpp - files the Linux way: descriptors opened without blocking, the
// stamp from stat, the program's path from /proc.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include "platform/internal.h"
#include "platform/system.h"

// O_NONBLOCK keeps open() of a FIFO with no writer from waiting; fstat on that same descriptor
// then settles what it is, with no window for the name to be swapped.
int SystemOpenRegularFile(const std::string& path, std::string* why) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        *why = S_ISDIR(status.st_mode) ? "a directory, not a file" : "not a regular file";
        close(fd);
        return -1;
    }
    return fd;
}

int64_t SystemOpenFileSize(int file, std::string* why) {
    struct stat status;
    if (fstat(file, &status) == 0) return static_cast<int64_t>(status.st_size);
    *why = std::strerror(errno);
    return -1;
}

// An interrupted read is tried again.
int64_t SystemReadSome(int file, void* buffer, size_t size, std::string* why) {
    for (;;) {
        ssize_t got = read(file, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) *why = std::strerror(errno);
        return got;
    }
}

void SystemCloseFile(int file) { close(file); }

FILE* SystemStreamOfFile(int file) {
    FILE* stream = fdopen(file, "rb");
    if (stream == nullptr) close(file);
    return stream;
}

FileStamp SystemFileStamp(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return {errno, -1, -1};
    constexpr int64_t nanosecondsPerSecond = 1000000000;
    return {0, static_cast<int64_t>(status.st_size),
            static_cast<int64_t>(status.st_mtim.tv_sec) * nanosecondsPerSecond + status.st_mtim.tv_nsec};
}

std::string SystemProgramPath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::string SystemErrorText(int error) { return std::strerror(error); }

// rename() replaces the target in one step.
bool SystemReplaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

const char* SystemProgramName() { return program_invocation_short_name; }
