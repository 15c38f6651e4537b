// SPDX-License-Identifier: Zlib
// Blocks touched ahead by a worker: SDL's allocator hands one only to a request of its size from
// the frame loop's thread, none is left touched once the game is ending, and a texture made in
// one shows exactly the image's texels.
#include <gtest/gtest.h>
#include <cstdint>
#include <thread>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"

namespace {

constexpr size_t mebibyte = 1 << 20;

class TouchedMemory : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformSetWindowed(true);
        PlatformSetWindowSize(320, 180);
        ASSERT_EQ(PlatformStart(), 0) << PlatformStartError();
        EndPreparation();                       // the data directory's workers offer no blocks of their own
    }
    void TearDown() override {
        ReleaseTouchedBlocks();
        PlatformEnd();
    }
};

struct RequestCase {
    const char* name;
    size_t offered;                             // bytes of the block a worker touched
    size_t asked;                               // bytes SDL asks for
    bool fromOtherThread;
    bool ending;                                // the game began to end while the worker touched it
    bool served;
};

TEST_F(TouchedMemory, OnlyARequestOfTheBlocksSizeFromTheFrameLoopTakesIt) {
    const std::vector<RequestCase> cases = {
        {"same size", 4 * mebibyte, 4 * mebibyte, false, false, true},
        {"a little smaller (alignment padding)", 4 * mebibyte, 4 * mebibyte - 100, false, false, true},
        {"half the size", 4 * mebibyte, 2 * mebibyte, false, false, false},
        {"bigger than the block", 4 * mebibyte, 4 * mebibyte + 8192, false, false, false},
        {"from a worker thread", 4 * mebibyte, 4 * mebibyte, true, false, false},
        {"too small to be worth a block", mebibyte / 2, mebibyte / 2, false, false, false},
        {"touched while the game ends", 256 * mebibyte, 256 * mebibyte, false, true, false},
    };
    for (const RequestCase& request : cases) {
        SCOPED_TRACE(request.name);
        ReleaseTouchedBlocks();
        decodesStopping = request.ending;
        OfferTouchedBlock(request.offered);
        decodesStopping = false;
        int offered = TouchedBlocksWaiting();
        if (request.ending) {
            EXPECT_EQ(offered, 0) << "ending the game does not wait for the block";
        }
        void* block = nullptr;
        if (request.fromOtherThread)
            std::thread([&] { block = SDL_malloc(request.asked); }).join();
        else
            block = SDL_calloc(1, request.asked);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(offered - TouchedBlocksWaiting(), request.served ? 1 : 0);
        if (!request.fromOtherThread) {
            const uint8_t* bytes = static_cast<const uint8_t*>(block);
            size_t nonZero = 0;
            for (size_t k = 0; k < request.asked; k += 4093) nonZero += bytes[k] != 0;
            EXPECT_EQ(nonZero, 0u);               // calloc's promise holds for a handed block too
        }
        SDL_free(block);
    }
}

// A 1024x512 image made a texture in a touched block draws texel for texel, and took the block.
TEST_F(TouchedMemory, TextureInATouchedBlockHoldsTheImage) {
    constexpr int width = 1024, height = 512;
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            static_cast<Uint32*>(image->pixels)[y * image->pitch / 4 + x] = 0xFF000000u | (x * 251 + y * 17) % 0xFFFFFFu;
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(platformRenderer, &info), 0);
    if (SDL_strcmp(info.name, "software") != 0) GTEST_SKIP() << "textures of " << info.name << " live outside SDL's allocations";
    OfferTouchedBlock(static_cast<size_t>(image->pitch) * height);
    ASSERT_EQ(TouchedBlocksWaiting(), 1);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(platformRenderer, image);
    ASSERT_NE(texture, nullptr) << SDL_GetError();
    EXPECT_EQ(TouchedBlocksWaiting(), 0);
    SDL_Texture* target = SDL_CreateTexture(platformRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    ASSERT_NE(target, nullptr);
    SDL_SetRenderTarget(platformRenderer, target);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(platformRenderer, texture, nullptr, nullptr);
    std::vector<Uint32> drawn(static_cast<size_t>(width) * height);
    ASSERT_EQ(SDL_RenderReadPixels(platformRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, drawn.data(), width * 4), 0);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += drawn[static_cast<size_t>(y) * width + x] != static_cast<Uint32*>(image->pixels)[y * image->pitch / 4 + x];
    EXPECT_EQ(differing, 0);
    SDL_SetRenderTarget(platformRenderer, nullptr);
    SDL_DestroyTexture(target);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(image);
}

}  // namespace
