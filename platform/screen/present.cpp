// SPDX-License-Identifier: Zlib
// platform/screen/present.cpp - the 1920x1080 back buffer and the picture's way to the display:
// clear, present, and the one place a presented picture is shown (see the frame contract in
// platform.h).
//
// All drawing goes to the back buffer; present scales it into the window with letterboxing, so
// any monitor shows the whole picture and the game always sees exactly 1920x1080. When the
// software renderer draws into a window of exactly that size, the window's own image is the
// back buffer: no second 8 MB picture, and no copy of it per frame. In a window of any other
// size it draws into a picture of our own, whose pixels present puts into the window's image
// itself (scale.cpp): pixel blocks where the window is a whole multiple, so a 3840x2160 screen
// costs stores rather than a filtered stretch through a target texture.
//
// Vsync is off: the frame loop paces itself, and a present that also waited for the display's
// refresh would beat against the loop's 16/17 ms schedule and drop frames. A present shows its
// picture at once; the loop begins each frame its measured cost ahead of the picture's slot, so
// the picture reaches the screen on its slot with the input read as late as the frame allows.
#include <cstring>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/system.h"

SDL_Texture* backBuffer = nullptr;         // null while drawing straight into the window or ownPicture
static SDL_Surface* ownPicture = nullptr;   // the software renderer's own 1920x1080 target, when in use
static bool drawsIntoOwnPicture = false;    // the renderer was made on ownPicture
static SDL_Color backgroundColour = {0, 0, 0, 0};
static int presentCount = 0;                // presents since the process began

// True when the window's drawable area is exactly the back buffer's size.
static bool WindowIsBackBufferSize() {
    SDL_Texture* target = SDL_GetRenderTarget(platformRenderer);
    SDL_SetRenderTarget(platformRenderer, nullptr);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(platformRenderer, &width, &height);
    SDL_SetRenderTarget(platformRenderer, target);
    return width == pictureWidth && height == pictureHeight;
}

// True when the software renderer draws into the window's own image at one to one: the window
// then is the back buffer.
static bool DrawsIntoWindow() {
    SDL_RendererInfo made;
    if (SDL_GetRendererInfo(platformRenderer, &made) != 0 || std::strcmp(made.name, "software") != 0) return false;
    return VideoDriverShowsSoftwareImage() && WindowIsBackBufferSize();
}

static bool MakeBackBuffer() {
    backBuffer = SDL_CreateTexture(platformRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   pictureWidth, pictureHeight);
    if (backBuffer == nullptr) return false;
    SDL_SetTextureBlendMode(backBuffer, SDL_BLENDMODE_NONE);  // its alpha is not the window's business
    return true;
}

// The window's own image (the software renderer's) is written first by the first present, on
// fresh pages here and in the X server, and the server pays once for reading it: about 90 ms in
// a virtual machine. The start waits for the title's image and music anyway, so a black picture
// is shown now. Its pages are made in one call rather than a trap per page while the server
// paints its side black.
void ShowBlackWindowImage() {
    SDL_Surface* image = SDL_GetWindowSurface(platformWindow);
    if (image == nullptr) return;
    SystemPaintWindowBlack();
    SystemFaultInPages(image->pixels, static_cast<size_t>(image->pitch) * image->h);
    SDL_FillRect(image, nullptr, 0);
    SDL_UpdateWindowSurface(platformWindow);
}

// Hands the finished picture to the display: the only place that does.
static void ShowPicture() {
    if (drawsIntoOwnPicture) {
        SDL_UpdateWindowSurface(platformWindow);
        SDL_RenderPresent(platformRenderer);  // ends the renderer's frame as elsewhere; it shows nothing itself
        SystemPictureShown();
        return;
    }
    SDL_Texture* target = SDL_GetRenderTarget(platformRenderer);
    if (target != nullptr) SDL_SetRenderTarget(platformRenderer, nullptr);
    SDL_RenderPresent(platformRenderer);
    if (target != nullptr) SDL_SetRenderTarget(platformRenderer, target);
    SystemPictureShown();
}

void PlatformSetDrawTargetBackBuffer() {
    if (platformRunning) SDL_SetRenderTarget(platformRenderer, backBuffer);
}

// Text is always drawn by the font module in its own way; the default type has nothing to choose.
void PlatformSetDefaultFontType(int) {}

// Images are loaded after this; the image module keys colour-less images on (255, 0, 255).
void PlatformSetTransparentColour(int, int, int) {}

void PlatformSetBackgroundColour(int red, int green, int blue, int alpha) {
    backgroundColour = {static_cast<Uint8>(red), static_cast<Uint8>(green), static_cast<Uint8>(blue),
                        static_cast<Uint8>(alpha)};
}

// A window that stops being 1920x1080 (a window manager's or compositor's doing) gets its
// own back buffer from the next frame on; the picture is then scaled into it.
void PlatformClear() {
    if (!platformRunning) return;
    if (backBuffer == nullptr && !WindowIsBackBufferSize()) MakeBackBuffer();  // drawn into the window so far
    SDL_SetRenderTarget(platformRenderer, backBuffer);
    SDL_SetRenderDrawColor(platformRenderer, backgroundColour.r, backgroundColour.g, backgroundColour.b,
                           backgroundColour.a);
    SDL_RenderClear(platformRenderer);
}

// Scales the back buffer into the window, keeping its shape, with black bars where they fall.
// At one to one (a real 1920x1080 mode) there are no bars to clear and nothing to filter,
// which halves the cost of a present on a software rasteriser; at a whole multiple nearest
// filtering repeats each pixel as a block, as sharp as the picture and cheaper than linear.
static void CopyBackBufferToWindow() {
    SDL_SetRenderTarget(platformRenderer, nullptr);
    int outputWidth = 0, outputHeight = 0;                   // the window's, now it is the target
    SDL_GetRendererOutputSize(platformRenderer, &outputWidth, &outputHeight);
    SDL_Rect target = PictureRectIn(outputWidth, outputHeight);
    bool wholeMultiple = target.w % pictureWidth == 0 && target.h % pictureHeight == 0 &&
                         target.w / pictureWidth == target.h / pictureHeight;
    bool fillsOutput = target.w == outputWidth && target.h == outputHeight;
    if (!fillsOutput) {
        SDL_SetRenderDrawColor(platformRenderer, 0, 0, 0, 255);
        SDL_RenderClear(platformRenderer);
    }
    SDL_SetTextureScaleMode(backBuffer, wholeMultiple ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(platformRenderer, backBuffer, nullptr, &target);
    SDL_SetRenderTarget(platformRenderer, backBuffer);
}

// Finishes the picture and shows it at once.
void PlatformPresent() {
    if (!platformRunning) return;
    if (backBuffer != nullptr) CopyBackBufferToWindow();
    if (drawsIntoOwnPicture) {
        ToolDrawsOverlay();                                         // scaled with the picture
        SDL_RenderFlush(platformRenderer);
        SDL_Surface* image = SDL_GetWindowSurface(platformWindow);  // a new one after a resize
        if (image != nullptr) ScalePictureInto(ownPicture, image, true);
    } else {
        ToolDrawsOverlay();
    }
    ++presentCount;
    ShowPicture();
    PublishPicturePresented();
}

// The pixels the software renderer draws the back buffer into, for drawing done on the CPU:
// the window's own image while it is the back buffer, or our own picture where the renderer
// draws into that; null otherwise.
SDL_Surface* SoftwareBackBufferSurface() {
    if (!platformRunning || backBuffer != nullptr) return nullptr;
    return drawsIntoOwnPicture ? ownPicture : SDL_GetWindowSurface(platformWindow);
}

int PlatformPresentCount() { return presentCount; }

// The renderer of SDL's index for the window just opened. The software renderer on a window
// with an image of its own that is not 1920x1080 draws into our own picture instead, in the
// window image's pixel format, so present can reach its pixels without a read back.
SDL_Renderer* CreateRendererFor(int index) {
    drawsIntoOwnPicture = false;
    SDL_Surface* image = nullptr;
    if (RendererName(index) == "software" && VideoDriverShowsSoftwareImage())
        image = SDL_GetWindowSurface(platformWindow);
    if (image == nullptr || (image->w == pictureWidth && image->h == pictureHeight))
        return SDL_CreateRenderer(platformWindow, index, SDL_RENDERER_TARGETTEXTURE);
    if (ownPicture != nullptr && ownPicture->format->format != image->format->format) {
        SDL_FreeSurface(ownPicture);  // no renderer draws into it now
        ownPicture = nullptr;
    }
    if (ownPicture == nullptr)
        ownPicture = SDL_CreateRGBSurfaceWithFormat(0, pictureWidth, pictureHeight, 32, image->format->format);
    if (ownPicture == nullptr) return nullptr;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(ownPicture);
    drawsIntoOwnPicture = renderer != nullptr;
    return renderer;
}

// The renderer just made gets its back buffer: the window itself where the software renderer
// draws into a 1920x1080 window's own image, else a 1920x1080 target texture.
bool ReadyBackBuffer() { return DrawsIntoWindow() || MakeBackBuffer(); }

// Before the renderer goes: the back buffer with it.
void ForgetBackBuffer() {
    if (backBuffer != nullptr) SDL_DestroyTexture(backBuffer);
    backBuffer = nullptr;
    drawsIntoOwnPicture = false;  // the picture itself stays for the next start: the renderer may still flush into it
}
