// SPDX-License-Identifier: Zlib
// platform/screen/screenshot.cpp - the local date and time, the capture directory, and saving a rectangle of the
// back buffer as an uncompressed 24-bit BMP file.
//
// The file is written beside its final name and renamed over it only once complete, so a failed
// write leaves no file (and never a half-written one) and an existing file is replaced whole.
#include <algorithm>
#include <cstdio>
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

// Writes bytes to a fresh file; false (and no file left) if any step fails.
static bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    if (!written) std::remove(path.c_str());
    return written;
}

// Saves the rectangle (right and bottom exclusive, clipped to the back buffer) to path as a
// 24-bit BMP; 0 on success, -1 when nothing could be written.
int PlatformSaveScreenBmp(int left, int top, int right, int bottom, const char* path) {
    if (!platformRunning) return -1;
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
    if (SDL_RenderReadPixels(platformRenderer, &area, SDL_PIXELFORMAT_BGR24, image, static_cast<int>(rowBytes)) != 0)
        return -1;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image + static_cast<size_t>(y) * rowBytes;
        std::fill(row + static_cast<size_t>(width) * 3, row + rowBytes, 0);
    }
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* row = image + static_cast<size_t>(y) * rowBytes;
        std::swap_ranges(row, row + rowBytes, image + static_cast<size_t>(height - 1 - y) * rowBytes);
    }

    std::string finalPath = PlatformResolvePath(path);
    std::string partPath = finalPath + ".part";
    if (!WriteWholeFile(partPath, bmpBytes)) return -1;
    if (std::rename(partPath.c_str(), finalPath.c_str()) != 0) {
        std::remove(partPath.c_str());
        return -1;
    }
    return 0;
}
