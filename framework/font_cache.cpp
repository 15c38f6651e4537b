// SPDX-License-Identifier: Zlib
// font_cache.cpp - the size-keyed font cache and text drawing.
//
// Every font has the same face and style, so the size alone is the key. A font is made on the
// first DrawText in its size and kept until the process ends. A failed creation is cached as -1
// and tried again on every draw in that size; a retry that succeeds replaces the -1. Text draws
// untinted because sprite drawing always puts the tint back, and leaves full opacity behind.
#include <cmath>
#include <limits>
#include "framework/framework.h"
#include "platform/platform.h"

std::map<int32_t, ResourceHandle> fontCache;

static const char fontFace[] = "\x83\x81\x83\x43\x83\x8A\x83\x49";  // "メイリオ" in Shift-JIS

// The cached handle, -1 for a missing size or a failed creation; never creates.
ResourceHandle FindFont(int32_t size) {
    auto found = fontCache.find(size);
    return found == fontCache.end() ? -1 : found->second;
}

// Creates the font of the size unless the size already holds a good handle.
void LoadFont(int32_t size) {
    if (FindFont(size) != -1) return;
    constexpr int defaultThickness = -1, antialiasedWithOutline = 0x23, defaultCharSet = -1;
    constexpr int outlineWidth = 0, upright = 0, newHandle = -1;
    ResourceHandle handle = PlatformCreateFont(fontFace, size, defaultThickness, antialiasedWithOutline,
                                               defaultCharSet, outlineWidth, upright, newHandle);
    auto [entry, inserted] = fontCache.emplace(size, handle);
    if (!inserted && handle != -1) entry->second = handle;   // a retry after a failed creation
}

// Float to int towards zero; positions beyond int's range (or NaN) are pinned instead of undefined.
static int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    constexpr float intLimit = 2147483520.0f;  // the largest float below 2^31
    if (value >= intLimit) return std::numeric_limits<int>::max();
    if (value <= -intLimit) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The text in the font of its size, top-left at the position cut to whole pixels.
void DrawText(int32_t size, const std::string& text, const Vector2& position, Color color) {
    if (DrawRecorder != nullptr) {
        DrawRecorder(DrawCall{TextDraw, &text, position, color, SpriteRect{0, 0, 0, 0}, Vector2{0, 0}, Vector2{1, 1},
                              0, size});
    }
    ResourceHandle handle = FindFont(size);
    if (handle == -1) {
        LoadFont(size);
        handle = FindFont(size);
    }
    constexpr int bilinear = 1, alphaBlend = 1, opaque = 255;
    constexpr uint32_t outlineColour = 0xFF000000;
    constexpr int horizontal = 0;
    PlatformSetDrawMode(bilinear);
    PlatformSetBlendMode(alphaBlend, static_cast<int>(color >> 24));
    PlatformDrawString(TruncateToInt(position.x), TruncateToInt(position.y), text.c_str(), color, handle,
                       outlineColour, horizontal);
    PlatformSetBlendMode(alphaBlend, opaque);
}

void ClearFontCache() { fontCache.clear(); }
