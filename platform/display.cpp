// display.cpp - the window, the renderer and the 1920x1080 back buffer; start and end of the
// kit, the message pump, the millisecond clock and the wait.
//
// All drawing goes to the back buffer; present scales it into the window with letterboxing, so
// any monitor shows the whole picture and the game always sees exactly 1920x1080.
#include <algorithm>
#include <string>
#include "platform/platform.h"
#include "platform/internal.h"

SDL_Window* platformWindow = nullptr;
SDL_Renderer* platformRenderer = nullptr;
SDL_Texture* backBuffer = nullptr;
bool platformRunning = false;

static struct {
    std::string title = "";
    int width = backBufferWidth;            // graphics mode
    int height = backBufferHeight;
    int refreshRate = 60;
    int windowWidth = backBufferWidth;      // size when windowed
    int windowHeight = backBufferHeight;
    bool windowed = false;
    int fullscreenResolutionMode = 1;       // 1: switch the display to the graphics mode
    bool runWhileInactive = false;
    bool logEnabled = true;
} settings;

static std::string startError;              // why the last start failed
static bool closing = false;                // the window was closed; the program is to end
static SDL_Color backgroundColour = {0, 0, 0, 0};

void PlatformSetLogEnabled(bool enabled) { settings.logEnabled = enabled; }
void PlatformSetRunWhileInactive(bool enabled) { settings.runWhileInactive = enabled; }
void PlatformSetWindowTitle(const char* title) { settings.title = title; }
void PlatformSetWindowSize(int width, int height) { settings.windowWidth = width; settings.windowHeight = height; }
void PlatformSetWindowed(bool windowed) { settings.windowed = windowed; }
void PlatformSetFullscreenResolutionMode(int mode) { settings.fullscreenResolutionMode = mode; }

// The back buffer is always 1920x1080; the mode's refresh rate picks the display mode.
void PlatformSetGraphicsMode(int width, int height, int, int refreshRate) {
    settings.width = width;
    settings.height = height;
    settings.refreshRate = refreshRate;
}

// Version 3 asks for the accelerated renderer (with a software fallback); refused once running.
int PlatformSelectGraphicsApi(int version) {
    if (platformRunning || version != 3) return -1;
    return 0;
}

void PlatformDisableTextInput() {
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

static int FailStart(const char* what) {
    startError = std::string(what) + ": " + SDL_GetError();
    if (backBuffer != nullptr) SDL_DestroyTexture(backBuffer);
    if (platformRenderer != nullptr) SDL_DestroyRenderer(platformRenderer);
    if (platformWindow != nullptr) SDL_DestroyWindow(platformWindow);
    backBuffer = nullptr;
    platformRenderer = nullptr;
    platformWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return -1;
}

// Full screen in a real 1920x1080@60 mode when the display offers one, else desktop full screen.
static Uint32 ChooseFullscreen() {
    if (settings.fullscreenResolutionMode != 1) return SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_DisplayMode wanted = {0, settings.width, settings.height, settings.refreshRate, nullptr};
    SDL_DisplayMode found;
    if (SDL_GetClosestDisplayMode(0, &wanted, &found) == nullptr) return SDL_WINDOW_FULLSCREEN_DESKTOP;
    bool exact = found.w == settings.width && found.h == settings.height &&
                 (found.refresh_rate == settings.refreshRate || found.refresh_rate == 0);
    return exact ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
}

int PlatformStart() {
    if (platformRunning) return 0;
    startError.clear();
    closing = false;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, settings.runWhileInactive ? "0" : "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return FailStart("cannot start the video system");

    Uint32 flags = SDL_WINDOW_SHOWN;
    if (!settings.windowed) flags |= ChooseFullscreen();
    int width = settings.windowed ? settings.windowWidth : settings.width;
    int height = settings.windowed ? settings.windowHeight : settings.height;
    platformWindow = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height, flags);
    if (platformWindow == nullptr) return FailStart("cannot open the window");
    if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN) {
        SDL_DisplayMode mode = {0, settings.width, settings.height, settings.refreshRate, nullptr};
        SDL_SetWindowDisplayMode(platformWindow, &mode);
    }

    platformRenderer = SDL_CreateRenderer(platformWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (platformRenderer == nullptr)
        platformRenderer = SDL_CreateRenderer(platformWindow, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (platformRenderer == nullptr) return FailStart("cannot create a renderer");

    backBuffer = SDL_CreateTexture(platformRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   backBufferWidth, backBufferHeight);
    if (backBuffer == nullptr) return FailStart("cannot create the 1920x1080 back buffer");
    SDL_SetTextureBlendMode(backBuffer, SDL_BLENDMODE_NONE);  // its alpha is not the window's business
    SDL_SetRenderTarget(platformRenderer, backBuffer);
    SDL_StopTextInput();
    SDL_ShowCursor(SDL_DISABLE);

    platformRunning = true;
    StartInputDevices();
    StartAudio();
    return 0;
}

const char* PlatformStartError() { return startError.c_str(); }
bool PlatformIsRunning() { return platformRunning; }

int PlatformEnd() {
    if (!platformRunning) return 0;
    EndAudio();
    EndInputDevices();
    SDL_DestroyTexture(backBuffer);
    SDL_DestroyRenderer(platformRenderer);
    SDL_DestroyWindow(platformWindow);
    backBuffer = nullptr;
    platformRenderer = nullptr;
    platformWindow = nullptr;
    platformRunning = false;
    SDL_Quit();
    return 0;
}

// Drains the event queue; -1 once the window has been closed or the kit is not running.
int PlatformPumpMessages() {
    if (!platformRunning) return -1;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) closing = true;
        HandleDeviceEvent(event);
    }
    return closing ? -1 : 0;
}

// Milliseconds since the kit's clock began, wrapping to 0 after 2^31 - 1.
int32_t PlatformMilliseconds() {
    return static_cast<int32_t>(SDL_GetTicks64() & 0x7FFFFFFFu);
}

// Sleeps in short slices so that a window close ends the wait early.
void PlatformWait(int milliseconds) {
    constexpr int sliceMilliseconds = 4;
    Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(milliseconds, 0));
    for (;;) {
        Uint64 now = SDL_GetTicks64();
        if (now >= deadline) return;
        if (platformRunning) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return;
        }
        SDL_Delay(static_cast<Uint32>(std::min<Uint64>(deadline - now, sliceMilliseconds)));
    }
}

void PlatformSetDrawTargetBackBuffer() {
    if (platformRunning) SDL_SetRenderTarget(platformRenderer, backBuffer);
}

// Text is always drawn anti-aliased by the font module; the default type has nothing to choose.
void PlatformSetDefaultFontType(int) {}

// Images are loaded after this; the image module keys colour-less images on (255, 0, 255).
void PlatformSetTransparentColour(int, int, int) {}

void PlatformSetPadVibration(bool) {}

void PlatformSetBackgroundColour(int red, int green, int blue, int alpha) {
    backgroundColour = {static_cast<Uint8>(red), static_cast<Uint8>(green), static_cast<Uint8>(blue),
                        static_cast<Uint8>(alpha)};
}

void PlatformClear() {
    if (!platformRunning) return;
    SDL_SetRenderTarget(platformRenderer, backBuffer);
    SDL_SetRenderDrawColor(platformRenderer, backgroundColour.r, backgroundColour.g, backgroundColour.b,
                           backgroundColour.a);
    SDL_RenderClear(platformRenderer);
}

// Scales the back buffer into the window, keeping its shape, with black bars where they fall.
void PlatformPresent() {
    if (!platformRunning) return;
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(platformRenderer, &outputWidth, &outputHeight);
    SDL_SetRenderTarget(platformRenderer, nullptr);
    SDL_SetRenderDrawColor(platformRenderer, 0, 0, 0, 255);
    SDL_RenderClear(platformRenderer);
    double scale = std::min(static_cast<double>(outputWidth) / backBufferWidth,
                            static_cast<double>(outputHeight) / backBufferHeight);
    SDL_Rect target;
    target.w = static_cast<int>(backBufferWidth * scale + 0.5);
    target.h = static_cast<int>(backBufferHeight * scale + 0.5);
    target.x = (outputWidth - target.w) / 2;
    target.y = (outputHeight - target.h) / 2;
    SDL_RenderCopy(platformRenderer, backBuffer, nullptr, &target);
    SDL_RenderPresent(platformRenderer);
    SDL_SetRenderTarget(platformRenderer, backBuffer);
}
