// SPDX-License-Identifier: Zlib
// platform/screen/screenshot.cpp - the local date and time, the capture directory, and saving a rectangle of the
// back buffer as an uncompressed 24-bit BMP file.
//
// The file is written in the capture directory as an unnamed (or uniquely named) temporary file,
// synced, and renamed over its final name only once complete, so a failed write leaves no file
// (and never a half-written one) and an existing file is replaced whole.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/system.h"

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

bool PlatformIsDirectory(const char* path) { return SystemIsDirectory(PlatformResolvePath(path)); }

// True when the directory was made; false when it exists already or cannot be made.
bool PlatformCreateDirectory(const char* path) { return SystemCreateDirectory(PlatformResolvePath(path)); }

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
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(PathFromUtf8(dir), error)) {
        std::string name = Utf8FromPath(entry.path().filename());
        if (name.compare(0, partPrefix.size(), partPrefix) != 0) continue;
        long writer = std::strtol(name.c_str() + partPrefix.size(), nullptr, 10);
        bool stale = writer <= 0 || writer == SystemProcessId() || SystemProcessIsGone(writer);
        std::error_code ignored;
        if (stale) std::filesystem::remove(entry.path(), ignored);
    }
}

// Puts bytes under path whole or not at all (screen_linux.cpp, screen_windows.cpp), so an
// existing file is replaced at once and nothing half-written ever has its name. False with
// saveError set.
static bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::filesystem::path target = PathFromUtf8(path);
    std::string dir = target.has_parent_path() ? Utf8FromPath(target.parent_path()) : ".";
    RemoveStaleParts(dir);
    std::string partStem = dir + "/" + partPrefix + std::to_string(SystemProcessId()) + "-";
    return SystemSaveFileAtomically(path, bytes, partStem, &saveError);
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
    right = std::min(right, pictureWidth);
    bottom = std::min(bottom, pictureHeight);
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
