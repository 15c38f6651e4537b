// images.cpp - image handles: PNG (or any SDL_image format) loading into textures, the image size
// query, the held drawing settings (filter, blend, tint) and the region draw with centre, scale
// and rotation.
//
// At load an image without an alpha channel is keyed on (255, 0, 255), and fully transparent texels
// take the colour of their nearest visible neighbours, so bilinear filtering at a sprite's edge
// blends towards the sprite's own colour instead of a dark fringe.
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"

struct ImageRecord {
    SDL_Texture* texture;                   // owned; freed by release-all or with the renderer
    int width;
    int height;
    bool opaque;                            // every texel fully opaque: a plain copy needs no blending
    SDL_Rect visible;                       // texels with any alpha, plus a one-texel margin for filtering
};

DrawSettings drawSettings = {1, 1, 255, 255, 255, 255};

static std::map<int, ImageRecord> images;   // handle -> image
static SDL_Renderer* imageRenderer = nullptr; // the renderer the textures belong to
static int nextImageHandle = 1;
static int imageLoadAttempts = 0;

// Textures die with their renderer; once the kit has ended (or restarted) the old handles are void.
static void ForgetImagesOfOldRenderer() {
    if (imageRenderer == platformRenderer) return;
    images.clear();
    imageRenderer = platformRenderer;
}

static ImageRecord* FindImage(int image) {
    if (!platformRunning) return nullptr;
    ForgetImagesOfOldRenderer();
    auto found = images.find(image);
    return found == images.end() ? nullptr : &found->second;
}

// Texels of the kit's transparent colour become fully transparent (images without alpha only).
static void KeyTransparentColour(SDL_Surface* surface) {
    constexpr Uint32 keyColour = 0x00FF00FFu;   // (255, 0, 255) in ARGB8888, alpha ignored
    for (int y = 0; y < surface->h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & 0x00FFFFFFu) == keyColour) row[x] = keyColour;
    }
}

// Gives fully transparent texels the mean colour of their already coloured neighbours, ring by ring
// outwards from the visible texels. Filtering only ever reaches a few texels past a visible one.
static void BleedIntoTransparent(SDL_Surface* surface) {
    constexpr int bleedRings = 4;
    const int width = surface->w, height = surface->h;
    const int stride = surface->pitch / 4;
    Uint32* pixels = static_cast<Uint32*>(surface->pixels);
    std::vector<Uint8> coloured(static_cast<size_t>(width) * height);  // 1: visible or bled, 0: not yet
    bool anyTransparent = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool visible = (pixels[y * stride + x] >> 24) != 0;
            coloured[static_cast<size_t>(y) * width + x] = visible;
            anyTransparent = anyTransparent || !visible;
        }
    if (!anyTransparent) return;

    std::vector<int> ring, next;                // texel indices (y * width + x)
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (coloured[static_cast<size_t>(y) * width + x]) continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy)
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    touches = nx >= 0 && ny >= 0 && nx < width && ny < height &&
                              coloured[static_cast<size_t>(ny) * width + nx] == 1;
                }
            if (touches) ring.push_back(y * width + x);
        }

    std::vector<Uint32> colours;
    for (int pass = 0; pass < bleedRings && !ring.empty(); ++pass) {
        colours.clear();
        for (int index : ring) {
            int x = index % width, y = index / width;
            unsigned red = 0, green = 0, blue = 0, count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    if (coloured[static_cast<size_t>(ny) * width + nx] != 1) continue;
                    Uint32 p = pixels[ny * stride + nx];
                    red += (p >> 16) & 0xFF;
                    green += (p >> 8) & 0xFF;
                    blue += p & 0xFF;
                    ++count;
                }
            colours.push_back(((red / count) << 16) | ((green / count) << 8) | (blue / count));  // alpha 0
        }
        next.clear();
        for (size_t k = 0; k < ring.size(); ++k) {
            int x = ring[k] % width, y = ring[k] / width;
            pixels[y * stride + x] = colours[k];
            coloured[ring[k]] = 1;              // a source for the next ring
        }
        for (int index : ring) {
            int x = index % width, y = index / width;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    size_t neighbour = static_cast<size_t>(ny) * width + nx;
                    if (coloured[neighbour] != 0) continue;
                    coloured[neighbour] = 2;    // queued once
                    next.push_back(ny * width + nx);
                }
        }
        for (int index : next) coloured[index] = 0;
        ring.swap(next);
    }
}

// The bounding box of the texels that show, grown by one texel (the reach of bilinear filtering).
static SDL_Rect VisibleBounds(const SDL_Surface* surface) {
    int left = surface->w, top = surface->h, right = -1, bottom = -1;
    for (int y = 0; y < surface->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] >> 24) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0) return {0, 0, 0, 0};
    left = std::max(left - 1, 0);
    top = std::max(top - 1, 0);
    right = std::min(right + 1, surface->w - 1);
    bottom = std::min(bottom + 1, surface->h - 1);
    return {left, top, right - left + 1, bottom - top + 1};
}

static bool IsFullyOpaque(const SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// Loads an image file into a texture. Nothing touches the disk unless the kit runs.
int PlatformLoadImage(const char* path, int) {
    ++imageLoadAttempts;
    if (!platformRunning || path == nullptr) return -1;
    ForgetImagesOfOldRenderer();
    SDL_Surface* loaded = IMG_Load(PlatformResolvePath(path).c_str());
    if (loaded == nullptr) return -1;
    bool hasAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || SDL_HasColorKey(loaded);
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (pixels == nullptr) return -1;
    if (!hasAlpha) KeyTransparentColour(pixels);
    BleedIntoTransparent(pixels);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(platformRenderer, pixels);
    int width = pixels->w, height = pixels->h;
    bool opaque = IsFullyOpaque(pixels);
    SDL_Rect visible = VisibleBounds(pixels);
    SDL_FreeSurface(pixels);
    if (texture == nullptr) return -1;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    int handle = nextImageHandle++;
    images[handle] = {texture, width, height, opaque, visible};
    return handle;
}

int PlatformGetImageSize(int image, int* width, int* height) {
    const ImageRecord* record = FindImage(image);
    if (record == nullptr) return -1;
    if (width != nullptr) *width = record->width;
    if (height != nullptr) *height = record->height;
    return 0;
}

void PlatformSetDrawMode(int mode) { drawSettings.drawMode = mode == 0 ? 0 : 1; }

void PlatformSetBlendMode(int mode, int parameter) {
    drawSettings.blendMode = mode == 0 ? 0 : 1;
    drawSettings.blendParameter = std::clamp(parameter, 0, 255);
}

void PlatformSetTint(int red, int green, int blue) {
    drawSettings.tintRed = std::clamp(red, 0, 255);
    drawSettings.tintGreen = std::clamp(green, 0, 255);
    drawSettings.tintBlue = std::clamp(blue, 0, 255);
}

// Filter, blending and colour for the next draw of the texture. Blend mode 0 copies opaquely unless
// the draw keeps transparent parts (then they are still cut out); mode 1 blends at the parameter.
// A copy whose texels land one to one on whole pixels samples every texel at its centre, where the
// bilinear filter gives the texel itself: nearest sampling draws the same picture, and a GL driver
// that rasterises on the CPU draws it several times faster.
void ApplyDrawSettings(SDL_Texture* texture, Uint8 red, Uint8 green, Uint8 blue, bool transparent, bool oneToOne) {
    SDL_ScaleMode wanted = drawSettings.drawMode == 0 || oneToOne ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_ScaleMode current = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(texture, &current);
    if (current != wanted) {
        SDL_RenderFlush(platformRenderer);      // queued draws of this texture keep their filter
        SDL_SetTextureScaleMode(texture, wanted);
    }
    bool blend = transparent || drawSettings.blendMode != 0;
    SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(drawSettings.blendMode != 0 ? drawSettings.blendParameter : 255));
    SDL_SetTextureColorMod(texture, static_cast<Uint8>(red * drawSettings.tintRed / 255),
                           static_cast<Uint8>(green * drawSettings.tintGreen / 255),
                           static_cast<Uint8>(blue * drawSettings.tintBlue / 255));
}

// The kept part of one axis, as an SDL destination span and rotation centre: the part runs from
// -centre to kept - centre source pixels around the anchor; a negative scale or a flip mirrors it.
// The span's edges and the pivot land on whole pixels, rounded to the nearest: the software
// renderer can only draw there (it would cut the fractions off, towards zero), and a GL renderer
// given a fraction would filter the whole sprite half a texel off, blurring it. So every renderer
// puts every sprite on the same pixels.
static void PlaceAxis(float anchorScreen, float centre, int kept, double scale, bool flip,
                      float* start, float* length, float* pivot, bool* mirrored) {
    double magnitude = std::fabs(scale);
    *mirrored = (scale < 0) != flip;
    double before = *mirrored ? (kept - centre) * magnitude : centre * magnitude;  // extent before the anchor
    double first = std::floor(anchorScreen - before + 0.5);
    double last = std::floor(anchorScreen - before + kept * magnitude + 0.5);
    *start = static_cast<float>(first);
    *length = static_cast<float>(last - first);
    *pivot = static_cast<float>(std::floor(anchorScreen + 0.5) - first);
}

int PlatformDrawRegion(float x, float y, int sourceLeft, int sourceTop, int sourceWidth, int sourceHeight,
                       float centreX, float centreY, double scaleX, double scaleY, double angle,
                       int image, int transparent, int flipX, int flipY) {
    const ImageRecord* record = FindImage(image);
    if (record == nullptr) return -1;
    if (sourceWidth <= 0 || sourceHeight <= 0 || sourceLeft < 0 || sourceTop < 0 ||
        sourceLeft >= record->width || sourceTop >= record->height)
        return -1;
    // A region running past the right or bottom edge is cut there and keeps its placement.
    int keptWidth = std::min(sourceWidth, record->width - sourceLeft);
    int keptHeight = std::min(sourceHeight, record->height - sourceTop);
    SDL_Rect source = {sourceLeft, sourceTop, keptWidth, keptHeight};
    SDL_FRect target;
    SDL_FPoint pivot;
    bool mirrorX = false, mirrorY = false;
    PlaceAxis(x, centreX, keptWidth, scaleX, flipX != 0, &target.x, &target.w, &pivot.x, &mirrorX);
    PlaceAxis(y, centreY, keptHeight, scaleY, flipY != 0, &target.y, &target.h, &pivot.y, &mirrorY);
    if (target.w <= 0 || target.h <= 0) return 0;
    int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
    bool plainCopy = angle == 0 && flip == 0 && target.w == keptWidth && target.h == keptHeight;
    ApplyDrawSettings(record->texture, 255, 255, 255, transparent != 0, plainCopy);
    // An opaque image copied unscaled and unturned at full opacity blends to exactly its own texels;
    // skipping the blend makes full-screen backgrounds cheap on the software renderer.
    if (plainCopy) {
        if (record->opaque && drawSettings.blendParameter == 255)
            SDL_SetTextureBlendMode(record->texture, SDL_BLENDMODE_NONE);
        // Fully transparent borders add nothing to the picture: leave them out of the copy.
        SDL_Rect shown;
        if (SDL_IntersectRect(&source, &record->visible, &shown) == SDL_FALSE) return 0;
        target = {target.x + (shown.x - source.x), target.y + (shown.y - source.y), static_cast<float>(shown.w),
                  static_cast<float>(shown.h)};
        return SDL_RenderCopyF(platformRenderer, record->texture, &shown, &target);
    }
    constexpr double degreesPerRadian = 180.0 / 3.14159265358979323846;
    return SDL_RenderCopyExF(platformRenderer, record->texture, &source, &target, angle * degreesPerRadian, &pivot,
                             static_cast<SDL_RendererFlip>(flip));
}

int PlatformImageLoadAttempts() { return imageLoadAttempts; }

void PlatformReleaseAllImages() {
    if (platformRunning && imageRenderer == platformRenderer)
        for (auto& [handle, record] : images) SDL_DestroyTexture(record.texture);
    images.clear();
}
