// SPDX-License-Identifier: Zlib
// platform/screen/screenshot.cpp - the local date and time, the capture directory, and saving a rectangle of the
// back buffer as an uncompressed 24-bit BMP file.
//
// The file is written in the capture directory as an unnamed (or uniquely named) temporary file,
// synced, and renamed over its final name only once complete, so a failed write leaves no file
// (and never a half-written one) and an existing file is replaced whole.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"

// Local date and time, year with four digits and month from 1; zeros and -1 if the clock fails.
int PlatformGetDateTime(DateTime* out) {
    *out = {};
    std::time_t now = std::time(nullptr);
    const std::tm* local = now == static_cast<std::time_t>(-1) ? nullptr : std::localtime(&now);  // one thread
    if (local == nullptr) return -1;
    *out = {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min,
            local->tm_sec};
    return 0;
}

bool PlatformIsDirectory(const char* path) {
    std::error_code error;
    return std::filesystem::is_directory(PlatformResolvePath(path), error);
}

// True when the directory was made; false when it exists already or cannot be made.
bool PlatformCreateDirectory(const char* path) {
    std::error_code error;
    return std::filesystem::create_directory(PlatformResolvePath(path), error);
}

static std::vector<unsigned char> bmpBytes;    // kept between captures: fresh pages cost more than the copy

// Appends a little-endian value of the given byte count.
static void PutLittleEndian(std::vector<unsigned char>& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// File and info headers of a bottom-up, uncompressed 24-bit BMP.
static std::vector<unsigned char> BmpHeader(int width, int height, uint32_t imageBytes) {
    constexpr uint32_t headerBytes = 14 + 40;
    constexpr uint32_t pixelsPerMetre = 2835;               // 72 dpi
    std::vector<unsigned char> header;
    header.push_back('B');
    header.push_back('M');
    PutLittleEndian(header, headerBytes + imageBytes, 4);   // file size
    PutLittleEndian(header, 0, 4);                          // reserved
    PutLittleEndian(header, headerBytes, 4);                // offset of the pixels
    PutLittleEndian(header, 40, 4);                         // info header size
    PutLittleEndian(header, static_cast<uint32_t>(width), 4);
    PutLittleEndian(header, static_cast<uint32_t>(height), 4);  // positive: last row first
    PutLittleEndian(header, 1, 2);                          // planes
    PutLittleEndian(header, 24, 2);                         // bits a pixel
    PutLittleEndian(header, 0, 4);                          // no compression
    PutLittleEndian(header, imageBytes, 4);
    PutLittleEndian(header, pixelsPerMetre, 4);
    PutLittleEndian(header, pixelsPerMetre, 4);
    PutLittleEndian(header, 0, 4);                          // colours used
    PutLittleEndian(header, 0, 4);                          // important colours
    return header;
}

static std::string saveError;                  // why the last save failed

// Temporary files of ours are named with this and the writing process's id, so that a later
// capture can tell the leftovers of a killed game from a file another game is writing.
static const std::string partPrefix = ".brisk2d-part-";

// Removes the temporaries left in dir by games that are no longer running (or by this one).
static void RemoveStaleParts(const std::string& dir) {
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        if (name.compare(0, partPrefix.size(), partPrefix) != 0) continue;
        long writer = std::strtol(name.c_str() + partPrefix.size(), nullptr, 10);
        bool stale = writer <= 0 || writer == getpid() || (kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH);
        if (stale) unlink(entry.path().c_str());
    }
}

// A fresh temporary file in dir that no other process shares: unnamed where the file system
// allows it (a killed game then leaves nothing), else a unique name of ours. -1 with errno.
static int OpenTemporary(const std::string& dir, std::string* name) {
    name->clear();
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string pattern = dir + "/" + partPrefix + std::to_string(getpid()) + "-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    *name = pattern;
    constexpr mode_t captureMode = 0644;        // as a plain new file would be, not mkstemp's 0600
    fchmod(fd, captureMode);
    return fd;
}

// Writes all the bytes, then asks for them to be on the disk.
static bool WriteAndSync(int fd, const std::vector<unsigned char>& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return fsync(fd) == 0;
}

// Puts bytes under path whole or not at all: written and synced in a temporary file of the same
// directory, then renamed over path, so an existing file is replaced at once and nothing
// half-written ever has its name. False with saveError set.
static bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::filesystem::path target(path);
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    RemoveStaleParts(dir);
    std::string partName;
    int fd = OpenTemporary(dir, &partName);
    bool ok = fd >= 0 && WriteAndSync(fd, bytes);
    // An unnamed file gets a name of ours first: linking cannot replace, renaming can.
    for (int attempt = 0; ok && partName.empty() && attempt < 100; ++attempt) {
        std::string candidate = dir + "/" + partPrefix + std::to_string(getpid()) + "-" + std::to_string(attempt);
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) partName = candidate;
        else if (errno != EEXIST) ok = false;
    }
    ok = ok && !partName.empty() && std::rename(partName.c_str(), path.c_str()) == 0;
    if (!ok) saveError = std::strerror(errno);
    if (!ok && !partName.empty()) unlink(partName.c_str());
    if (fd >= 0) close(fd);
    return ok;
}

const char* PlatformSaveScreenError() { return saveError.c_str(); }

// Saves the rectangle (right and bottom exclusive, clipped to the back buffer) to path as a
// 24-bit BMP; 0 on success, -1 when nothing could be written.
int PlatformSaveScreenBmp(int left, int top, int right, int bottom, const char* path) {
    saveError = "the game is not running";
    if (!platformRunning) return -1;
    saveError = "nothing to save in that rectangle";
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, backBufferWidth);
    bottom = std::min(bottom, backBufferHeight);
    if (right <= left || bottom <= top) return -1;
    int width = right - left;
    int height = bottom - top;

    uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;  // rows padded to 4 bytes
    uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<unsigned char> header = BmpHeader(width, height, imageBytes);
    bmpBytes.resize(header.size() + imageBytes);
    std::copy(header.begin(), header.end(), bmpBytes.begin());
    unsigned char* image = bmpBytes.data() + header.size();

    // Blue, green, red bytes are the BMP's own order; the rows arrive top first.
    SDL_Rect area = {left, top, width, height};
    SDL_SetRenderTarget(platformRenderer, backBuffer);
    if (SDL_RenderReadPixels(platformRenderer, &area, SDL_PIXELFORMAT_BGR24, image, static_cast<int>(rowBytes)) != 0) {
        saveError = std::string("cannot read the frame back: ") + SDL_GetError();
        return -1;
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image + static_cast<size_t>(y) * rowBytes;
        std::fill(row + static_cast<size_t>(width) * 3, row + rowBytes, 0);
    }
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* row = image + static_cast<size_t>(y) * rowBytes;
        std::swap_ranges(row, row + rowBytes, image + static_cast<size_t>(height - 1 - y) * rowBytes);
    }

    if (!WriteWholeFile(PlatformResolvePath(path), bmpBytes)) return -1;
    saveError.clear();
    return 0;
}
