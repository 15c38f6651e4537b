// SPDX-License-Identifier: Zlib
// tests/support/effect_fixture.h - what the effect tests share: the kit on the offscreen driver
// with the effect runtime started through counting file callbacks, a scratch directory for effect
// files, and reading the back buffer's pixels.
#pragma once
#include <gtest/gtest.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "effects/effects.h"
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "tests/support/read_back.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {


// The back buffer's pixel at (x, y) as 0xRRGGBB.
inline uint32_t PixelAt(int x, int y) {
    return PictureAt(x, y) & 0xFFFFFFu;
}

// True when the 60x60 square of the back buffer around (x, y) holds anything but black.
inline bool DrawnNear(float x, float y) {
    constexpr int half = 30;
    std::vector<uint32_t> pixels = ReadPicture(static_cast<int>(x) - half, static_cast<int>(y) - half, 2 * half, 2 * half);
    for (uint32_t pixel : pixels)
        if ((pixel & 0xFFFFFFu) != 0) return true;
    return false;
}

inline std::vector<uint32_t> WholeBackBuffer() {
    return ReadPicture();
}

inline std::vector<int> Handles() {
    std::vector<int> handles;
    for (const PlayingEffect& effect : playingEffects) handles.push_back(effect.handle);
    return handles;
}

// Colours within a step of each other, channel by channel.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
    for (int shift : {0, 8, 16}) {
        int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > 3)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// Every path the runtime asked the callbacks for, and the file handles it was given.
std::vector<std::string> openedPaths, sizedPaths;
std::vector<int> givenFiles;
std::string redirectFrom, redirectTo;   // paths starting with the first are opened under the second
int64_t sizeOverride = 0;               // non-zero: the size callback answers this

inline std::string Redirected(const char* path) {
    std::string name = path;
    if (!redirectFrom.empty() && name.rfind(redirectFrom, 0) == 0) name = redirectTo + name.substr(redirectFrom.size());
    return name;
}
inline int32_t CountingOpen(const char* path) {
    openedPaths.push_back(path);
    int32_t file = OpenEffectFile(Redirected(path).c_str());
    givenFiles.push_back(file);
    return file;
}
inline int64_t CountingSize(const char* path) {
    sizedPaths.push_back(path);
    return sizeOverride != 0 ? sizeOverride : GetEffectFileSize(Redirected(path).c_str());
}

// Writes an RGBA PNG of width x height whose texel (x, y) is colourAt(x) (ARGB).
template <class F>
inline void WritePng(const std::string& path, int width, int height, F colourAt) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = colourAt(x);
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

// The kit on the offscreen driver with the runtime started as at start-up (through counting
// callbacks), cleared to black, and a scratch directory for effect files.
class RunningEffects : public ::testing::Test {
protected:
    std::string scratch;
    void SetUp() override {
        scratch = MakeScratchDirectory("effects");
        ASSERT_FALSE(scratch.empty());
        PlatformSetWindowed(true);
        PlatformSetWindowSize(480, 270);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        InitializeEffects();
        ASSERT_EQ(EffectRuntimeStart(8000, CountingOpen, CountingSize), 0);
        PlatformSetBackgroundColour(0, 0, 0, 0);
        PlatformClear();
    }
    void TearDown() override {
        ShutdownEffects();
        PlatformEnd();
        fs::remove_all(scratch);
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(scratch + "/" + name, std::ios::binary) << text;
        return scratch + "/" + name;
    }
    // An effect of one soft dot per particle that ends after the given frames.
    std::string Lasting(int frames, int burst = 20, const std::string& extra = "") {
        std::ostringstream text;
        text << "{\"duration\": " << frames / 60.0 << ", \"emitters\": [{\"burst\": " << burst
             << ", \"lifetime\": 60, \"startSize\": 20" << extra << "}]}";
        return Write("lasting" + std::to_string(frames) + "_" + std::to_string(burst) + "_" +
                     std::to_string(extra.size()) + ".json", text.str());
    }
    int Add(float x, float y, int frames) {
        int handle = PlayEffect(Lasting(frames), {x, y});
        EXPECT_NE(handle, -1);
        return handle;
    }
};

}  // namespace
