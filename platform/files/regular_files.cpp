// SPDX-License-Identifier: Zlib
// platform/files/regular_files.cpp - opening the files the game reads: only regular files, and never a
// blocking open. A FIFO, a device or a directory put where a data file should be is a failed
// load with its reason, not a game frozen in open() or read(). The opening itself is the
// system's (files_linux.cpp, files_windows.cpp).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include "platform/internal.h"
#include "platform/system.h"

int OpenRegularFile(const std::string& path, std::string* why) { return SystemOpenRegularFile(path, why); }

// Reads the whole file through one descriptor; a file larger than limit is refused unread. The
// file may change while it is read: what is there at the end counts, up to the limit.
bool ReadRegularFile(const std::string& path, size_t limit, std::vector<Uint8>* bytes, std::string* why) {
    bytes->clear();
    int fd = OpenRegularFile(path, why);
    if (fd < 0) return false;
    const std::string tooBig = "larger than " + std::to_string(limit >> 20) + " MiB";
    int64_t size = SystemOpenFileSize(fd, why);
    bool ok = size >= 0;
    if (ok && static_cast<uint64_t>(size) > limit) {
        *why = tooBig;
        ok = false;
    }
    if (ok) bytes->resize(static_cast<size_t>(size));
    size_t filled = 0;
    while (ok) {
        Uint8 probe;                            // past the stated size: the end, or a file that grew
        bool full = filled == bytes->size();
        int64_t got = full ? SystemReadSome(fd, &probe, 1, why)
                           : SystemReadSome(fd, bytes->data() + filled, bytes->size() - filled, why);
        if (got <= 0) {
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
    SystemCloseFile(fd);
    bytes->resize(ok ? filled : 0);
    return ok;
}
