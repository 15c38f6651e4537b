// SPDX-License-Identifier: Zlib
// platform/screen/window.cpp - the kit's start and end: the settings recorded before it, the
// window (full screen in the graphics mode where the display offers it), the renderer made for
// it, and the message pump. The back buffer and the picture's way to the display are present.cpp's.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/system.h"

SDL_Window* platformWindow = nullptr;
SDL_Renderer* platformRenderer = nullptr;
bool platformRunning = false;
bool windowClosing = false;                 // the window was closed; the program is to end

static struct {
    std::string title = "";
    int width = pictureWidth;               // graphics mode
    int height = pictureHeight;
    int refreshRate = 60;
    int windowWidth = pictureWidth;         // size when windowed
    int windowHeight = pictureHeight;
    bool windowed = false;
    int fullscreenResolutionMode = 1;       // 1: switch the display to the graphics mode
    int graphicsApi = 3;                    // 3: accelerated renderer, software as the fallback
    bool runWhileInactive = false;
    bool logEnabled = true;                 // the kit keeps no log file either way
    bool textInputEnabled = true;
} settings;

static std::string startError;              // why the last start failed

void PlatformSetLogEnabled(bool enabled) { settings.logEnabled = enabled; }
void PlatformSetRunWhileInactive(bool enabled) { settings.runWhileInactive = enabled; }
void PlatformSetWindowTitle(const char* title) { settings.title = title; }
void PlatformSetWindowSize(int width, int height) { settings.windowWidth = width; settings.windowHeight = height; }
void PlatformSetWindowed(bool windowed) { settings.windowed = windowed; }
void PlatformSetFullscreenResolutionMode(int mode) { if (!platformRunning) settings.fullscreenResolutionMode = mode; }


// The back buffer is always 1920x1080; the mode's size and refresh rate pick the display mode.
void PlatformSetGraphicsMode(int width, int height, int, int refreshRate) {
    settings.width = width;
    settings.height = height;
    settings.refreshRate = refreshRate;
}

// Only version 3 (accelerated, with a software fallback) is offered; refused once running.
int PlatformSelectGraphicsApi(int version) {
    constexpr int acceleratedApi = 3;
    if (platformRunning || version != acceleratedApi) return -1;
    settings.graphicsApi = version;
    return 0;
}

// Keys must never compose text: no input method window, no text events.
void PlatformDisableTextInput() {
    settings.textInputEnabled = false;
    {
        std::lock_guard<std::mutex> hints(sdlHintLock);
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

// SDL unloads the graphics and sound drivers it opened when it shuts down, which buys nothing
// just before the process ends and leaves their leftover allocations without a name for the
// leak checker. Under AddressSanitizer every library loaded so far stays resident instead.
#if defined(__SANITIZE_ADDRESS__)
bool platformPinsLibraries = true;
#else
bool platformPinsLibraries = false;
#endif
static void KeepLoadedLibrariesResident() {
    if (platformPinsLibraries) SystemKeepLoadedLibrariesResident();
}

// A worker may be waiting for the hints: they are let go before the workers are ended.
static int FailStart(std::unique_lock<std::mutex>* hints, const std::string& what, const std::string& reason) {
    startError = what + ": " + reason;
    hints->unlock();
    EndPreparation();
    EndFonts();
    KeepLoadedLibrariesResident();
    ForgetBackBuffer();
    if (platformRenderer != nullptr) SDL_DestroyRenderer(platformRenderer);
    if (platformWindow != nullptr) SDL_DestroyWindow(platformWindow);
    platformRenderer = nullptr;
    platformWindow = nullptr;
    SDL_Quit();
    return -1;
}

// SDL quietly falls back to a driver without a screen when no display can be reached; unless
// that driver was asked for, the program has nowhere to show its window.
static bool FellBackToNoDisplay() {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (requested != nullptr && requested[0] != '\0') return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// A real display mode of the graphics mode's size and rate, when the display offers one.
static bool FindExactMode(SDL_DisplayMode* mode) {
    if (settings.fullscreenResolutionMode != 1) return false;
    SDL_DisplayMode wanted = {0, settings.width, settings.height, settings.refreshRate, nullptr};
    SDL_DisplayMode found;
    if (SDL_GetClosestDisplayMode(0, &wanted, &found) == nullptr) return false;
    if (found.w != settings.width || found.h != settings.height) return false;
    if (found.refresh_rate != settings.refreshRate && found.refresh_rate != 0) return false;
    *mode = found;
    return true;
}

// Opens the window hidden, with the flags its renderer needs, picks its full-screen kind, then
// shows it. Where no window manager runs, a window already covering the display in the wanted
// mode is the full-screen picture as it is, and is shown without the request. Desktop full screen starts out covering the whole display, so it fills the screen
// even where no window manager acts on the full-screen request. A Wayland client cannot switch
// the display's mode, but SDL offers the smaller common sizes as modes of its own: full screen in
// one, the window stays 1920x1080 and the compositor scales it to the output, so a 4K output
// costs the game nothing. Where no such mode is offered the compositor gives the full-screen
// size, and the present scales to it.
static bool OpenWindow(Uint32 flags) {
    SDL_Rect place = {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                      settings.windowed ? settings.windowWidth : settings.width,
                      settings.windowed ? settings.windowHeight : settings.height};
    SDL_DisplayMode mode;
    bool exact = !settings.windowed && FindExactMode(&mode);
    if (!settings.windowed && !exact) SDL_GetDisplayBounds(0, &place);
    platformWindow = SDL_CreateWindow(settings.title.c_str(), place.x, place.y, place.w, place.h,
                                      SDL_WINDOW_HIDDEN | flags);
    if (platformWindow == nullptr) return false;
    SetWindowIconFromFile();
    if (exact) SDL_SetWindowDisplayMode(platformWindow, &mode);
    SDL_Rect display;
    bool coversDisplay = SDL_GetDisplayBounds(0, &display) == 0 && (exact ? mode.w : place.w) == display.w &&
                         (exact ? mode.h : place.h) == display.h;
    if (!settings.windowed && !(coversDisplay && SystemWithoutWindowManager()))
        SDL_SetWindowFullscreen(platformWindow, exact ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(platformWindow);
    return true;
}

// Makes the first renderer of the order that works, with its back buffer, opening the window for
// the first one tried; otherwise says, for each one tried, why it could not be made. A window
// that cannot be opened with one renderer's flags (GL without its libraries) may still open
// with the next one's.
static bool MakeRenderer(const std::vector<int>& order, std::string* reasons) {
    for (int index : order) {
        Uint32 flags = PrepareWindowFor(index);
        std::string why;
        if (platformWindow == nullptr && !OpenWindow(flags)) why = "cannot open the window: ";
        if (platformWindow != nullptr)
            platformRenderer = CreateRendererFor(index);
        if (platformRenderer != nullptr && ReadyBackBuffer()) return true;
        if (platformRenderer != nullptr) why = "no 1920x1080 back buffer: ";
        *reasons += (reasons->empty() ? "" : "; ") + RendererName(index) + ": " + why + SDL_GetError();
        if (platformRenderer != nullptr) SDL_DestroyRenderer(platformRenderer);
        platformRenderer = nullptr;
    }
    return false;
}

int PlatformStart() {
    if (platformRunning) return 0;
    SystemIgnoreClosedPipes();              // a closed stderr loses the line, not the program
    InstallTouchedMemoryAllocator();
    std::unique_lock<std::mutex> hints(sdlHintLock);    // until SDL is set up: it adds hints all along
    StartPreparation();                     // decoding runs beside the rest of the start
    StartFonts();
    startError.clear();
    windowClosing = false;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, settings.runWhileInactive ? "0" : "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (!settings.textInputEnabled) SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
    if (!settings.textInputEnabled) SystemDisableInputMethod();
    if (!settings.windowed) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");  // nothing to decorate
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return FailStart(&hints, "cannot open a display", SDL_GetError());
    if (FellBackToNoDisplay()) return FailStart(&hints, "cannot open a display", SystemNoDisplayReason());
    CatchLostDisplay();

    // The software renderer writes the window's own image where there is one; elsewhere SDL
    // shows its picture through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, VideoDriverShowsSoftwareImage() ? "0" : "1");
    std::string reasons;
    std::vector<int> order = RendererOrder(&reasons);
    if (order.empty()) return FailStart(&hints, "cannot create a renderer", reasons.empty() ? "SDL offers none" : reasons);
    if (!MakeRenderer(order, &reasons)) return FailStart(&hints, "cannot create a renderer", reasons);
    SDL_RendererInfo made;
    bool software = SDL_GetRendererInfo(platformRenderer, &made) == 0 && std::strcmp(made.name, "software") == 0;
    PublishTextureMemory(software);
    if (software && VideoDriverShowsSoftwareImage()) ShowBlackWindowImage();
    SDL_SetRenderTarget(platformRenderer, backBuffer);
    if (!settings.textInputEnabled) SDL_StopTextInput();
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
    KeepLoadedLibrariesResident();
    EndPreparation();
    EndFonts();
    EndAudio();
    EndInputDevices();
    ForgetBackBuffer();
    SDL_DestroyRenderer(platformRenderer);
    SDL_DestroyWindow(platformWindow);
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
        ToolSeesEvent(event);
        if (event.type == SDL_QUIT) {
            EndIfWaylandLost();
            windowClosing = true;
        }
        HandleDeviceEvent(event);
    }
    return windowClosing ? -1 : 0;
}
