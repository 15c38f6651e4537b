// SPDX-License-Identifier: Zlib
// platform/images/quads.cpp - batches of textured, coloured quads, the way particles are drawn:
// many small sprites of one image in one call, each quad turned and tinted on its own. On the software
// renderer our own rasteriser (images/quad_raster.cpp) draws them straight into the back buffer's
// pixels; elsewhere, one SDL_RenderGeometry call.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/images/quad_raster.h"

constexpr int dotSide = 64;

struct ImageTexels {
    SDL_Texture* texture;                   // the texture they were read from
    QuadTexels texels;
};

bool quadRasterEnabled = true;
static SDL_Texture* dotTexture = nullptr;   // the soft dot of image -1
static SDL_Renderer* dotRenderer = nullptr; // the renderer the dot belongs to
static std::vector<Uint32> dotPixels;       // its texels, made once
static QuadTexels dotTexels;
static std::map<int, ImageTexels> imageTexels; // image handle -> its texels, read back on first use
static int cpuBatches = 0;                  // batches drawn by our rasteriser
static std::vector<SDL_Vertex> vertices;    // reused by every batch
static std::vector<int> indices;

// A 64x64 white disc, opaque inside and fading over its outer third.
static void MakeDotPixels() {
    dotPixels.resize(dotSide * dotSide);
    for (int y = 0; y < dotSide; ++y)
        for (int x = 0; x < dotSide; ++x) {
            float dx = (x + 0.5f) / (dotSide / 2) - 1.0f, dy = (y + 0.5f) / (dotSide / 2) - 1.0f;
            float fade = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 3.0f, 0.0f, 1.0f);
            dotPixels[y * dotSide + x] = (static_cast<Uint32>(fade * 255.0f + 0.5f) << 24) | 0xFFFFFFu;
        }
    PadTexels(dotPixels.data(), dotSide, dotSide, dotSide, &dotTexels);
}

// The dot's texture for the running renderer, from its pixels.
static SDL_Texture* MakeDotTexture() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(dotPixels.data(), dotSide, dotSide, 32, dotSide * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(platformRenderer, surface);
    SDL_FreeSurface(surface);
    if (texture != nullptr) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// The dot of the running renderer, made on its first use (textures die with their renderer).
static SDL_Texture* Dot() {
    if (dotPixels.empty()) MakeDotPixels();
    if (dotRenderer != platformRenderer) {
        dotTexture = nullptr;
        dotRenderer = platformRenderer;
    }
    if (dotTexture == nullptr) dotTexture = MakeDotTexture();
    return dotTexture;
}

// A texture's texels, copied through a target texture of their size: SDL gives no other way to read
// a static texture. False when the renderer refuses.
static bool ReadTexels(SDL_Texture* texture, QuadTexels* out) {
    int width = 0, height = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0 || width <= 0 || height <= 0) return false;
    SDL_Texture* scratch =
        SDL_CreateTexture(platformRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (scratch == nullptr) return false;
    SDL_BlendMode savedMode;
    Uint8 red, green, blue, alpha;
    SDL_GetTextureBlendMode(texture, &savedMode);
    SDL_GetTextureColorMod(texture, &red, &green, &blue);
    SDL_GetTextureAlphaMod(texture, &alpha);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_Texture* previous = SDL_GetRenderTarget(platformRenderer);
    std::vector<Uint32> pixels(static_cast<size_t>(width) * height);
    bool read = SDL_SetRenderTarget(platformRenderer, scratch) == 0 &&
                SDL_RenderCopy(platformRenderer, texture, nullptr, nullptr) == 0 &&
                SDL_RenderReadPixels(platformRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
    SDL_SetRenderTarget(platformRenderer, previous);
    SDL_SetTextureBlendMode(texture, savedMode);
    SDL_SetTextureColorMod(texture, red, green, blue);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_DestroyTexture(scratch);
    if (read) PadTexels(pixels.data(), width, width, height, out);
    return read;
}

// The texels the rasteriser reads for an image (-1: the dot); null when they cannot be had.
static const QuadTexels* TexelsOf(int image, SDL_Texture* texture) {
    if (image == -1) return &dotTexels;
    auto found = imageTexels.find(image);
    if (found != imageTexels.end() && found->second.texture == texture) return &found->second.texels;
    // Forget the texels of released images before keeping more.
    std::erase_if(imageTexels, [](const auto& entry) { return TextureOfImage(entry.first) != entry.second.texture; });
    ImageTexels record = {texture, {}};
    if (!ReadTexels(texture, &record.texels)) return nullptr;
    return &(imageTexels[image] = std::move(record)).texels;
}

// The part of the back buffer's pixels that draws may touch, when the renderer draws into them one
// to one; false otherwise (scaled, or a viewport moved off the corner).
static bool UnscaledClip(const SDL_Surface* surface, SDL_Rect* clip) {
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(platformRenderer, &scaleX, &scaleY);
    SDL_Rect viewport;
    SDL_RenderGetViewport(platformRenderer, &viewport);
    if (scaleX != 1 || scaleY != 1 || viewport.x != 0 || viewport.y != 0) return false;
    SDL_Rect whole = {0, 0, surface->w, surface->h};
    SDL_IntersectRect(&whole, &viewport, clip);
    if (SDL_RenderIsClipEnabled(platformRenderer)) {
        SDL_Rect set;
        SDL_RenderGetClipRect(platformRenderer, &set);
        SDL_IntersectRect(clip, &set, clip);
    }
    return true;
}

// Draws the batch with our rasteriser when the back buffer's pixels are open to the CPU; false when
// they are not, and SDL must draw it.
static bool RasteriseOnCpu(int image, SDL_Texture* texture, const QuadVertex* corners, int quadCount, bool additive) {
    SDL_Surface* surface = quadRasterEnabled ? SoftwareBackBufferSurface() : nullptr;
    SDL_Rect clip;
    if (!RasterCanDrawInto(surface) || !UnscaledClip(surface, &clip)) return false;
    const QuadTexels* texels = TexelsOf(image, texture);
    if (texels == nullptr) return false;
    SDL_RenderFlush(platformRenderer);      // what was drawn before lies under the batch
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    RasteriseQuads(surface, clip, *texels, corners, quadCount, additive);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    ++cpuBatches;
    return true;
}

int PlatformCpuQuadBatches() { return cpuBatches; }

// Our rasteriser where it can draw, else one SDL_RenderGeometry call of two triangles a quad.
int PlatformDrawQuads(int image, const QuadVertex* corners, int quadCount, bool additive) {
    if (!platformRunning || corners == nullptr || quadCount <= 0) return -1;
    SDL_Texture* texture = image == -1 ? Dot() : TextureOfImage(image);
    if (texture == nullptr) return -1;
    if (RasteriseOnCpu(image, texture, corners, quadCount, additive)) return 0;
    vertices.resize(static_cast<size_t>(quadCount) * 4);
    indices.resize(static_cast<size_t>(quadCount) * 6);
    for (int q = 0; q < quadCount; ++q) {
        for (int k = 0; k < 4; ++k) {
            const QuadVertex& corner = corners[q * 4 + k];
            vertices[q * 4 + k] = {{corner.x, corner.y}, {corner.red, corner.green, corner.blue, corner.alpha},
                                   {corner.u, corner.v}};
        }
        constexpr int twoTriangles[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k) indices[q * 6 + k] = q * 4 + twoTriangles[k];
    }
    SDL_BlendMode savedMode;
    SDL_GetTextureBlendMode(texture, &savedMode);
    SDL_SetTextureBlendMode(texture, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    int result = SDL_RenderGeometry(platformRenderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                                    indices.data(), static_cast<int>(indices.size()));
    SDL_SetTextureBlendMode(texture, savedMode);
    return result == 0 ? 0 : -1;
}
