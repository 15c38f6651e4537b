// SPDX-License-Identifier: Zlib
// platform/images/textures.cpp - image handles: textures made from prepared pixels (images/decode.cpp: PNG or any
// SDL_image format, keyed and with their transparent edges bled), the image size query, the held
// drawing settings (filter, blend, tint) and the region draw with centre, scale and rotation.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include "platform/platform.h"
#include "platform/internal.h"

struct ImageRecord {
    SDL_Texture* texture;                   // owned; freed by release-all or with the renderer
    int width;
    int height;
    bool opaque;                            // every texel fully opaque: a plain copy needs no blending
    SDL_Rect visible;                       // texels with any alpha, plus a one-texel margin for filtering
};

struct MadeAhead {
    ImageRecord record;
    FileStamp stamp;                        // the file as it was when it was read
};

// The texture the frame loop's wait is filling, a band of rows at a time: a 64-megapixel image's
// texture takes hundreds of milliseconds to fill, more than any wait, and Escape would wait for it.
struct TextureInMaking {
    std::string path;                       // empty when there is none
    FileStamp stamp;
    PreparedImage prepared;                 // its pixels are owned until the last band is in
    ImageRecord record;
    int rowsFilled;
};

DrawSettings drawSettings = {1, 1, 255, 255, 255, 255};

static std::map<int, ImageRecord> images;   // handle -> image
static std::map<std::string, MadeAhead> madeAhead;  // resolved path -> texture made before its first load
static TextureInMaking making = {"", {0, 0, 0}, {nullptr, false, {0, 0, 0, 0}, ""}, {nullptr, 0, 0, false, {0, 0, 0, 0}}, 0};
static SDL_Renderer* imageRenderer = nullptr; // the renderer the textures belong to
static int nextImageHandle = 1;
static int imageLoadAttempts = 0;

// Drops the texture being filled, and the texture itself when its renderer is still there.
static void DropTextureInMaking(bool destroyTexture) {
    if (making.path.empty()) return;
    if (destroyTexture && making.record.texture != nullptr) SDL_DestroyTexture(making.record.texture);
    if (making.prepared.pixels != nullptr) SDL_FreeSurface(making.prepared.pixels);
    making = {"", {0, 0, 0}, {nullptr, false, {0, 0, 0, 0}, ""}, {nullptr, 0, 0, false, {0, 0, 0, 0}}, 0};
}

// Textures die with their renderer; once the kit has ended (or restarted) the old handles are void.
static void ForgetImagesOfOldRenderer() {
    if (imageRenderer == platformRenderer) return;
    images.clear();
    madeAhead.clear();
    DropTextureInMaking(false);
    imageRenderer = platformRenderer;
}

static ImageRecord* FindImage(int image) {
    if (!platformRunning) return nullptr;
    ForgetImagesOfOldRenderer();
    auto found = images.find(image);
    return found == images.end() ? nullptr : &found->second;
}

// A texture of the prepared pixels, which it then holds alone; false when the renderer refuses.
static bool MakeTexture(PreparedImage* prepared, ImageRecord* record) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(platformRenderer, prepared->pixels);
    *record = {texture, prepared->pixels->w, prepared->pixels->h, prepared->opaque, prepared->visible};
    SDL_FreeSurface(prepared->pixels);
    prepared->pixels = nullptr;
    if (texture == nullptr) return false;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return true;
}

// A new handle for an image record, which the handle then owns.
static int KeepImage(const ImageRecord& record) {
    int handle = nextImageHandle++;
    images[handle] = record;
    return handle;
}

// The handle of an image whose pixels were prepared (ready) or not; a failure, the decode's or the
// renderer's, is remembered under the file's stamp and named on stderr the first time.
static int HandleOfPrepared(bool ready, PreparedImage* prepared, const std::string& resolved, const FileStamp& stamp) {
    ImageRecord record;
    if (!ready) {
        RememberBadFile(resolved, stamp, prepared->failure);
        return -1;
    }
    if (!MakeTexture(prepared, &record)) {
        RememberBadFile(resolved, stamp, std::string("cannot make its texture: ") + SDL_GetError());
        return -1;
    }
    CountMade("texture", resolved);
    CountMade("image", resolved);
    return KeepImage(record);
}

// Copies the next band of rows (about 2 MiB of texels), or all that are left, into the texture being
// made; once the last is in, the texture waits for its first load with the others made ahead.
static void FillTextureInMaking(bool toTheEnd) {
    constexpr int bandBytes = 2 << 20;
    SDL_Surface* pixels = making.prepared.pixels;
    int rows = toTheEnd ? pixels->h - making.rowsFilled : std::max(1, bandBytes / pixels->pitch);
    rows = std::min(rows, pixels->h - making.rowsFilled);
    SDL_Rect band = {0, making.rowsFilled, pixels->w, rows};
    const Uint8* from = static_cast<const Uint8*>(pixels->pixels) + static_cast<size_t>(making.rowsFilled) * pixels->pitch;
    if (SDL_UpdateTexture(making.record.texture, &band, from, pixels->pitch) != 0) return DropTextureInMaking(true);
    making.rowsFilled += rows;
    if (making.rowsFilled < pixels->h) return;
    SDL_SetTextureBlendMode(making.record.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(making.record.texture, SDL_ScaleModeLinear);
    madeAhead[making.path] = {making.record, making.stamp};
    making.record.texture = nullptr;
    DropTextureInMaking(false);
}

int TextureRowsLeftToFill(const std::string& resolvedPath) {
    return making.path == resolvedPath && making.prepared.pixels != nullptr ? making.prepared.pixels->h - making.rowsFilled : 0;
}

// One step of making the textures of images that a worker has finished, so that their first load
// has nothing left to do: a band of the texture being filled, or the next texture begun. Called
// while the frame loop waits, which checks its deadline between steps; false when there is none to do.
bool MakeOneTextureAhead() {
    if (!platformRunning) return false;
    ForgetImagesOfOldRenderer();
    if (!making.path.empty()) {
        FillTextureInMaking(false);
        return true;
    }
    if (!TakeAnyFinishedImage(&making.path, &making.stamp, &making.prepared)) {
        making.path.clear();
        return false;
    }
    SDL_Surface* pixels = making.prepared.pixels;
    // Prepared pixels are always ARGB8888; their format record is SDL's, shared between threads.
    SDL_Texture* texture = SDL_CreateTexture(platformRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             pixels->w, pixels->h);
    making.record = {texture, pixels->w, pixels->h, making.prepared.opaque, making.prepared.visible};
    making.rowsFilled = 0;
    if (texture == nullptr) DropTextureInMaking(false);     // its load makes it, or says why not
    else CountMade("texture", making.path);
    return true;
}

// Makes an image handle of a file: from a texture made ahead, else from pixels prepared by a
// worker or, failing both, prepared here. Nothing touches the disk unless the kit runs. A file
// that failed before and has not changed since is not read again.
int PlatformLoadImage(const char* path, int) {
    ++imageLoadAttempts;
    if (!platformRunning || path == nullptr) return -1;
    ForgetImagesOfOldRenderer();
    std::string resolved = PlatformResolvePath(path);
    FileStamp stamp;
    if (IsKnownBadFile(resolved, &stamp)) return -1;
    if (making.path == resolved) FillTextureInMaking(true);
    auto ahead = madeAhead.find(resolved);
    if (ahead != madeAhead.end() && SameStamp(ahead->second.stamp, stamp)) {
        ImageRecord record = ahead->second.record;
        madeAhead.erase(ahead);
        CountMade("image", resolved);
        return KeepImage(record);
    }
    if (ahead != madeAhead.end()) {                      // made of bytes the file no longer holds
        SDL_DestroyTexture(ahead->second.record.texture);
        madeAhead.erase(ahead);
    }
    PreparedImage prepared;
    PreparedResult result = TakePreparedImage(resolved, stamp, &prepared);
    if (result == PreparedResult::NotPrepared)
        result = DecodeAwayFromFrame([&] { return PrepareImageFile(resolved, &prepared, decodesStopping); })
                     ? PreparedResult::Ready : PreparedResult::Failed;
    return HandleOfPrepared(result == PreparedResult::Ready, &prepared, resolved, stamp);
}

// Makes an image handle of bytes the caller read itself (the effect runtime reads through its own
// file callbacks), prepared like every other image. The memo of bad files applies when the bytes
// are the file at path as it stands (same size): a failure with that stamp is not decoded again.
// Bytes that came from elsewhere, or from a file changed since, are decoded every time and a
// failure only warned about: no stamp of the file on disk would vouch for them.
int PlatformLoadImageFromBytes(const char* path, const void* bytes, int64_t size) {
    ++imageLoadAttempts;
    if (!platformRunning || path == nullptr || bytes == nullptr || size <= 0 || static_cast<uint64_t>(size) > imageFileLimit)
        return -1;
    ForgetImagesOfOldRenderer();
    std::string resolved = PlatformResolvePath(path);
    FileStamp stamp;
    bool knownBad = IsKnownBadFile(resolved, &stamp);
    bool sameFile = stamp.error == 0 && stamp.size == size;
    if (knownBad && sameFile) return -1;
    if (!sameFile) stamp = {0, -1, -1};     // matches no file: warned about, never answered from the memo
    PreparedImage prepared;
    CountMade("decoded image", resolved);
    bool ready = DecodeAwayFromFrame(
        [&] { return PrepareImage(SDL_RWFromConstMem(bytes, static_cast<int>(size)), &prepared, decodesStopping); });
    return HandleOfPrepared(ready, &prepared, resolved, stamp);
}

// Frees one image; its handle is void from then on.
int PlatformReleaseImage(int image) {
    ImageRecord* record = FindImage(image);
    if (record == nullptr) return -1;
    SDL_DestroyTexture(record->texture);
    images.erase(image);
    return 0;
}

// The texture behind an image handle, null when the handle is not a live image.
SDL_Texture* TextureOfImage(int image) {
    const ImageRecord* record = FindImage(image);
    return record == nullptr ? nullptr : record->texture;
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
    if (platformRunning && imageRenderer == platformRenderer) {
        for (auto& [handle, record] : images) SDL_DestroyTexture(record.texture);
        for (auto& [path, made] : madeAhead) SDL_DestroyTexture(made.record.texture);
    }
    DropTextureInMaking(platformRunning && imageRenderer == platformRenderer);
    images.clear();
    madeAhead.clear();
}
