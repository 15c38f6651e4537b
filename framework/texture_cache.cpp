// SPDX-License-Identifier: Zlib
// texture_cache.cpp - the path-keyed image cache and the two sprite drawing calls.
//
// An image is loaded on the first draw of its path and kept until the process ends. Keys are the
// paths byte for byte, so two spellings of one file are two entries. A failed load is cached as -1
// and tried again on every draw; when such a retry succeeds, its handle takes the place of the -1
// (one entry per path, and the image is drawn from then on and released at shutdown with the rest).
// Every draw leaves the kit at bilinear filtering, alpha blending at full opacity and no tint.
// Each call is told to DrawRecorder first when a test has set one; DrawTexture as itself only.
#include "framework/framework.h"
#include "platform/platform.h"

std::map<AssetPath, ResourceHandle> textureCache;
void (*DrawRecorder)(const DrawCall& call) = nullptr;  // set by tests only

// The cached handle, -1 for a missing key or a failed load; never loads.
ResourceHandle FindTexture(const AssetPath& path) {
    auto found = textureCache.find(path);
    return found == textureCache.end() ? -1 : found->second;
}

// Loads the image unless the path already holds a good handle.
void LoadTexture(const AssetPath& path) {
    if (FindTexture(path) != -1) return;
    constexpr int defaultImageKind = 0;
    ResourceHandle handle = PlatformLoadImage(path.c_str(), defaultImageKind);
    auto [entry, inserted] = textureCache.emplace(path, handle);
    if (!inserted && handle != -1) entry->second = handle;   // a retry after a failed load
}

// The region draw behind both calls; it reports nothing to the recorder.
static void DrawRegion(const AssetPath& path, const Vector2& position, Color color, const SpriteRect& source,
                       const Vector2& anchor, const Vector2& scale, float rotation) {
    ResourceHandle handle = FindTexture(path);
    if (handle == -1) {
        LoadTexture(path);
        handle = FindTexture(path);
    }
    constexpr int bilinear = 1, alphaBlend = 1, opaque = 255, fullTint = 255;
    PlatformSetDrawMode(bilinear);
    PlatformSetBlendMode(alphaBlend, static_cast<int>(color >> 24));
    PlatformSetTint(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                    static_cast<int>(color & 0xFF));
    float destinationX = position.x + anchor.x;
    float destinationY = position.y + anchor.y;
    PlatformDrawRegion(destinationX, destinationY, source.left, source.top, source.right - source.left,
                       source.bottom - source.top, anchor.x, anchor.y, static_cast<double>(scale.x),
                       static_cast<double>(scale.y), static_cast<double>(rotation), handle, 1, 0, 0);
    PlatformSetTint(fullTint, fullTint, fullTint);
    PlatformSetBlendMode(alphaBlend, opaque);
}

// The source region, tinted, scaled and turned about the anchor, which lands at position + anchor.
void DrawTextureEx(const AssetPath& path, const Vector2& position, Color color, const SpriteRect& source,
                   const Vector2& anchor, const Vector2& scale, float rotation) {
    if (DrawRecorder != nullptr) {
        DrawRecorder(DrawCall{TextureExDraw, &path, position, color, source, anchor, scale, rotation, 0});
    }
    DrawRegion(path, position, color, source, anchor, scale, rotation);
}

// The whole image, opaque, untinted, unscaled and unrotated, top-left at position.
void DrawTexture(const AssetPath& path, const Vector2& position) {
    if (DrawRecorder != nullptr) {
        DrawRecorder(DrawCall{TextureDraw, &path, position, 0xFFFFFFFF, SpriteRect{0, 0, 0, 0}, Vector2{0, 0},
                              Vector2{1, 1}, 0, 0});
    }
    ResourceHandle handle = FindTexture(path);
    if (handle == -1) {
        LoadTexture(path);
        handle = FindTexture(path);
    }
    int width = 0, height = 0;
    PlatformGetImageSize(handle, &width, &height);
    DrawRegion(path, position, 0xFFFFFFFF, SpriteRect{0, 0, width, height}, Vector2{0, 0}, Vector2{1, 1}, 0);
}

void ClearTextureCache() { textureCache.clear(); }
