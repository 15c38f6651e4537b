// SPDX-License-Identifier: Zlib
// platform/images/quads.cpp - batches of textured, coloured quads, the way particles are drawn:
// many small sprites of one image in one call, each quad turned and tinted on its own.
#include <algorithm>
#include <cmath>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"

static SDL_Texture* dotTexture = nullptr;   // the soft dot of image -1
static SDL_Renderer* dotRenderer = nullptr; // the renderer the dot belongs to
static std::vector<SDL_Vertex> vertices;    // reused by every batch
static std::vector<int> indices;

// A 64x64 white disc, opaque inside and fading over its outer third.
static SDL_Texture* MakeDotTexture() {
    constexpr int side = 64;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float dx = (x + 0.5f) / (side / 2) - 1.0f, dy = (y + 0.5f) / (side / 2) - 1.0f;
            float fade = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 3.0f, 0.0f, 1.0f);
            static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] =
                (static_cast<Uint32>(fade * 255.0f + 0.5f) << 24) | 0xFFFFFFu;
        }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(platformRenderer, surface);
    SDL_FreeSurface(surface);
    if (texture != nullptr) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// The dot of the running renderer, made on its first use (textures die with their renderer).
static SDL_Texture* Dot() {
    if (dotRenderer != platformRenderer) {
        dotTexture = nullptr;
        dotRenderer = platformRenderer;
    }
    if (dotTexture == nullptr) dotTexture = MakeDotTexture();
    return dotTexture;
}

int PlatformDrawQuads(int image, const QuadVertex* corners, int quadCount, bool additive) {
    if (!platformRunning || corners == nullptr || quadCount <= 0) return -1;
    SDL_Texture* texture = image == -1 ? Dot() : TextureOfImage(image);
    if (texture == nullptr) return -1;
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
