// SPDX-License-Identifier: Zlib
// draw_bench - one frame of the game's sprite and text calls through DrawTexture / DrawTextureEx /
// DrawText, against the same draw list sent straight to SDL on the same renderer, in one run.
//
// Frame: four full-screen layers, eight scaled decor sprites, two rotated sprites, two text lines.
// Each frame ends with a one-pixel read of the back buffer so that the renderer's work is counted.
// The two kinds of frame alternate; the medians and their ratio are printed for the software
// renderer and for the default (accelerated) one where it exists.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "framework/framework.h"
#include "platform/platform.h"
#include "bench/frame_timing.h"
#include "platform/internal.h"
#include "platform/probes.h"

namespace {

const std::string caption =                     // the title caption, Shift-JIS
    "\x81\x69\x83\x54\x83\x93\x83\x76\x83\x8b\x81\x6a\x83\x5e\x83\x43\x83\x67\x83\x8b\x83\x56\x81\x5b"
    "\x83\x93\x20\x5b\x5a\x82\xc5\x83\x51\x81\x5b\x83\x80\x83\x5a\x83\x8c\x83\x4e\x83\x67\x82\xd6\x5d";
// SDL_ttf is given UTF-8 through TTF_RenderUTF8_Blended, while DrawText is given the Shift-JIS
// bytes. A change to one caption needs the same change in the other, or the two frames stop
// drawing equal text.
const char* captionUtf8 = "（サンプル）タイトルシーン [Zでゲームセレクトへ]";
// Plain ASCII letters have the same bytes in Shift-JIS and UTF-8, so one string serves both ways
// of drawing.
const std::string prompt = "PUSH T ->TITLE";
constexpr double degreesPerRadian = 180.0 / 3.14159265358979323846;

// Paths of the generated PNGs. The framework calls take these paths in each frame; the straight
// calls load them once into RawAssets.
struct Assets {
    std::string sky, field, decor, ball, banner;
};

// Writes an RGBA PNG whose texel (x, y) is colourAt(x, y) (ARGB).
template <class F>
void WritePng(const std::string& path, int width, int height, F colourAt) {
    // The 32-bit format lets each texel be stored as one Uint32. The pitch is in bytes, hence the
    // division by 4 in the index: a 7680-byte row is 1920 texels.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = colourAt(x, y);
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

// Writes the five images into dir, which must already exist.
Assets MakeAssets(const std::string& dir) {
    Assets a = {dir + "/sky.png", dir + "/field.png", dir + "/decor.png", dir + "/ball.png", dir + "/banner.png"};
    WritePng(a.sky, 1920, 1080, [](int x, int y) { return 0xFF000000u | (y * 255 / 1080) << 8 | (x * 255 / 1920); });
    // The top 700 rows are fully transparent, so the sky shows through them. Below, red cycles
    // between 0x20 and 0x3F along the diagonals, because the OR keeps the 0x20 already set.
    WritePng(a.field, 1920, 1080, [](int x, int y) { return y < 700 ? 0u : 0xFF208020u | ((x + y) & 0x3F) << 16; });
    WritePng(a.decor, 512, 720, [](int x, int y) {
        // The crown is a disc of radius 200 around (256, 250) and is tested first, so it hides the
        // trunk where they overlap; texels outside both are transparent.
        bool trunk = x > 220 && x < 292, crown = (x - 256) * (x - 256) + (y - 250) * (y - 250) < 200 * 200;
        return crown ? 0xFF30A030u : trunk ? 0xFF704020u : 0u;
    });
    WritePng(a.ball, 256, 256, [](int x, int y) {
        int dx = x - 128, dy = y - 128;
        return dx * dx + dy * dy < 120 * 120 ? (x < 128 ? 0xFFE04040u : 0xFFF0F0F0u) : 0u;
    });
    // Checks of 32 texels: squares with an odd sum are opaque, the others have alpha 0xC0 (192 of
    // 255), so they need real blending.
    WritePng(a.banner, 512, 256, [](int x, int y) { return (x / 32 + y / 32) % 2 ? 0xFFFFD040u : 0xC0202020u; });
    return a;
}

// The game's sprite and text calls for one frame.
void DrawFrameThroughFramework(const Assets& a, float phase) {
    // Two copies side by side scroll left, the second filling the gap the first leaves. The field
    // moves twice as fast: at phase 100 its copies start at -200 and 1720.
    DrawTexture(a.sky, {-phase, 0});
    DrawTexture(a.sky, {1920 - phase, 0});
    DrawTexture(a.field, {-2 * phase, 0});
    DrawTexture(a.field, {1920 - 2 * phase, 0});
    // Half scale about the pivot (512, 720) moves the top-left corner by half the pivot, (256,
    // 360). DrawFrameStraight writes that shift out by hand.
    for (int k = 0; k < 8; ++k)
        DrawTextureEx(a.decor, {100.0f + 240 * k - phase, 55}, 0xFFFFFFFF, {0, 0, 512, 720}, {512, 720}, {0.5f, 0.5f}, 0);
    DrawTextureEx(a.ball, {300 + phase, 412}, 0xFFFFFFFF, {0, 0, 256, 256}, {128, 128}, {1, 1}, phase * 0.05f);
    DrawTextureEx(a.banner, {704, 200}, 0xFFFFFFFF, {0, 0, 512, 256}, {256, 128}, {1, 1}, 0.2f);
    DrawText(32, caption, {0, 0}, 0xFFFFFFFF);
    DrawText(40, prompt, {680, 500}, 0xFF000000);
}

// Owns its textures, which belong to the current platformRenderer and cannot outlive it. The text
// sizes are kept because SDL_RenderCopy stretches a texture to the rectangle it is given.
struct RawAssets {
    SDL_Texture *sky, *field, *decor, *ball, *banner, *captionText, *promptText;
    int captionWidth, captionHeight, promptWidth, promptHeight;
};

// Needs a started platform. Blend and scale modes are set explicitly, so they do not depend on
// SDL's defaults or hints.
SDL_Texture* RawTexture(const std::string& path) {
    SDL_Texture* texture = IMG_LoadTexture(platformRenderer, path.c_str());
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

// Asks fontconfig for a sans-serif face covering Japanese. Both substitutions have to precede the
// match. The path is empty if nothing matches, and *index keeps the caller's value if no index is
// found, so the caller sets it to 0 first.
std::string JapaneseFontFile(int* index) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    std::string path;
    // The string belongs to match, so it is copied into path before the pattern is destroyed.
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
    if (match != nullptr) FcPatternGetInteger(match, FC_INDEX, 0, index);
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

// Rasterises the text once, so the timed straight frames pay only for copying it. The size is read
// before the surface is freed; the texture holds its own pixels and needs neither surface nor font
// afterwards.
SDL_Texture* RawText(const std::string& file, int index, int size, const char* text, SDL_Color colour, int* w, int* h) {
    TTF_Font* font = TTF_OpenFontIndex(file.c_str(), size, index);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text, colour);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(platformRenderer, surface);
    *w = surface->w;
    *h = surface->h;
    SDL_FreeSurface(surface);
    TTF_CloseFont(font);
    return texture;
}

RawAssets MakeRawAssets(const Assets& a) {
    RawAssets r = {};
    r.sky = RawTexture(a.sky);
    r.field = RawTexture(a.field);
    r.decor = RawTexture(a.decor);
    r.ball = RawTexture(a.ball);
    r.banner = RawTexture(a.banner);
    // SDL_ttf must be running before RawText opens a font; the test avoids a second initialisation
    // if it already is.
    if (TTF_WasInit() == 0) TTF_Init();
    int index = 0;
    std::string file = JapaneseFontFile(&index);
    r.captionText = RawText(file, index, 32, captionUtf8, {255, 255, 255, 255}, &r.captionWidth, &r.captionHeight);
    r.promptText = RawText(file, index, 40, prompt.c_str(), {0, 0, 0, 255}, &r.promptWidth, &r.promptHeight);
    return r;
}

void FreeRawAssets(const RawAssets& r) {
    for (SDL_Texture* t : {r.sky, r.field, r.decor, r.ball, r.banner, r.captionText, r.promptText}) SDL_DestroyTexture(t);
}

// The same frame as plain SDL calls on textures prepared beforehand.
void DrawFrameStraight(const RawAssets& r, float phase) {
    SDL_FRect layer = {-phase, 0, 1920, 1080};
    SDL_RenderCopyF(platformRenderer, r.sky, nullptr, &layer);
    layer.x = 1920 - phase;
    SDL_RenderCopyF(platformRenderer, r.sky, nullptr, &layer);
    layer.x = -2 * phase;
    SDL_RenderCopyF(platformRenderer, r.field, nullptr, &layer);
    layer.x = 1920 - 2 * phase;
    SDL_RenderCopyF(platformRenderer, r.field, nullptr, &layer);
    for (int k = 0; k < 8; ++k) {
        // For k = 1 at phase 0 the unscaled corner is (340, 55); the pivot shift puts the 256x360
        // result at (596, 415).
        SDL_FRect decor = {100.0f + 240 * k - phase + 256, 55 + 360, 256, 360};
        SDL_RenderCopyF(platformRenderer, r.decor, nullptr, &decor);
    }
    SDL_FRect ball = {300 + phase, 412, 256, 256};
    SDL_FPoint ballCentre = {128, 128};
    SDL_RenderCopyExF(platformRenderer, r.ball, nullptr, &ball, phase * 0.05 * degreesPerRadian, &ballCentre, SDL_FLIP_NONE);
    SDL_FRect banner = {704, 200, 512, 256};
    SDL_FPoint bannerCentre = {256, 128};
    SDL_RenderCopyExF(platformRenderer, r.banner, nullptr, &banner, 0.2 * degreesPerRadian, &bannerCentre, SDL_FLIP_NONE);
    SDL_Rect captionRect = {0, 0, r.captionWidth, r.captionHeight};
    SDL_RenderCopy(platformRenderer, r.captionText, nullptr, &captionRect);
    SDL_Rect promptRect = {680, 500, r.promptWidth, r.promptHeight};
    SDL_RenderCopy(platformRenderer, r.promptText, nullptr, &promptRect);
}

// Runs the whole measurement on one renderer, from start to end of the platform. An empty hint
// leaves the choice of driver to SDL. A failed start is printed and the caller goes on.
void RunOn(const char* driverHint, const Assets& assets, int frames) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driverHint);
    PlatformSetWindowed(true);
    PlatformSetWindowSize(960, 540);
    if (PlatformStart() != 0) {
        std::printf("%-10s could not start: %s\n", driverHint[0] ? driverHint : "default", PlatformStartError());
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(platformRenderer, &info);
    // With an empty hint SDL may still settle on software, which the other run already measures.
    if (driverHint[0] == '\0' && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        std::printf("default    is the software renderer here; no accelerated figures\n");
        PlatformEnd();
        return;
    }
    // Both runs share one process, so the caches are emptied before this renderer's first
    // framework frame.
    ClearTextureCache();
    ClearFontCache();
    PlatformSetBackgroundColour(128, 128, 128, 0);
    RawAssets raw = MakeRawAssets(assets);
    constexpr int warmUpFrames = 10;
    for (int k = 0; k < warmUpFrames; ++k) {       // loads, first rasterisations, driver warm-up
        TimeFrame([&] { DrawFrameThroughFramework(assets, k); });
        TimeFrame([&] { DrawFrameStraight(raw, k); });
    }
    // Read after the warm-up, so the printed difference leaves out the first rasterisation of the
    // strings.
    int rastersBefore = PlatformTextRasterCount();
    std::vector<double> ours, straight;
    for (int k = 0; k < frames; ++k) {
        // Both frames of a pair get the same phase, and taking them in turn spreads any slow drift
        // of the machine over both medians.
        float phase = static_cast<float>(k % 200);
        ours.push_back(TimeFrame([&] { DrawFrameThroughFramework(assets, phase); }));
        straight.push_back(TimeFrame([&] { DrawFrameStraight(raw, phase); }));
    }
    double oursMedian = Median(ours), straightMedian = Median(straight);
    std::printf("%-10s (%s) frames %d: ours %.3f ms, straight SDL %.3f ms, ratio %.3f; strings rasterised in the timed frames: %d\n",
                driverHint[0] ? driverHint : "default", info.name, frames, oursMedian, straightMedian,
                oursMedian / straightMedian, PlatformTextRasterCount() - rastersBefore);
    // The raw textures go first, while their renderer still exists; PlatformEnd comes last.
    FreeRawAssets(raw);
    PlatformReleaseAllImages();
    PlatformReleaseAllFonts();
    PlatformEnd();
}

}  // namespace

int main() {
    // Without a display, measure on SDL's offscreen one; sound plays no part here.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The process id keeps simultaneous runs out of each other's directory.
    std::string dir = "/tmp/brisk2d-draw-bench-" + std::to_string(getpid());
    std::string make = "mkdir -p " + dir;
    if (std::system(make.c_str()) != 0) return 1;
    Assets assets = MakeAssets(dir);
    std::printf("draw_bench: per-frame medians, framework calls vs the same list straight to SDL\n");
    constexpr int softwareFrames = 120, acceleratedFrames = 150;
    RunOn("software", assets, softwareFrames);
    RunOn("", assets, acceleratedFrames);
    std::string clean = "rm -rf " + dir;
    // The exit status tells whether the directory was removed, not whether both renderers could be
    // measured.
    return std::system(clean.c_str()) == 0 ? 0 : 1;
}
