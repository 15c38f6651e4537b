// SPDX-License-Identifier: Zlib
// platform/files/regular_files.cpp - opening the files the game reads: only regular files, and never a
// blocking open. A FIFO, a device or a directory put where a data file should be is a failed
// load with its reason, not a game frozen in open() or read().
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "platform/internal.h"

// O_NONBLOCK keeps open() of a FIFO with no writer from waiting; fstat on that same descriptor
// then settles what it is, with no window for the name to be swapped.
int OpenRegularFile(const std::string& path, std::string* why) {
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

// Reads the whole file through one descriptor; a file larger than limit is refused unread. The
// file may change while it is read: what is there at the end counts, up to the limit.
bool ReadRegularFile(const std::string& path, size_t limit, std::vector<Uint8>* bytes, std::string* why) {
    bytes->clear();
    int fd = OpenRegularFile(path, why);
    if (fd < 0) return false;
    const std::string tooBig = "larger than " + std::to_string(limit >> 20) + " MiB";
    struct stat status;
    bool ok = fstat(fd, &status) == 0;
    if (!ok) *why = std::strerror(errno);
    if (ok && static_cast<uint64_t>(status.st_size) > limit) {
        *why = tooBig;
        ok = false;
    }
    if (ok) bytes->resize(static_cast<size_t>(status.st_size));
    size_t filled = 0;
    while (ok) {
        Uint8 probe;                            // past the stated size: the end, or a file that grew
        bool full = filled == bytes->size();
        ssize_t got = full ? read(fd, &probe, 1) : read(fd, bytes->data() + filled, bytes->size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) *why = std::strerror(errno);
            ok = got == 0;
            break;
        }
        if (full && bytes->size() >= limit) {
            *why = tooBig;
            ok = false;
        } else if (full) {
            constexpr size_t growth = 1 << 20;
            bytes->resize(std::min(bytes->size() + growth, limit));
            (*bytes)[filled++] = probe;
        } else {
            filled += static_cast<size_t>(got);
        }
    }
    close(fd);
    bytes->resize(ok ? filled : 0);
    return ok;
}
