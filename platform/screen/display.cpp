// SPDX-License-Identifier: Zlib
// platform/screen/display.cpp - the window, the renderer and the 1920x1080 back buffer; start and end of the
// kit, the message pump, the millisecond clock and the wait.
//
// All drawing goes to the back buffer; present scales it into the window with letterboxing, so
// any monitor shows the whole picture and the game always sees exactly 1920x1080. When the
// software renderer draws into a window of exactly that size, the window's own image is the
// back buffer: no second 8 MB picture, and no copy of it per frame.
//
// Vsync is off: the frame loop paces itself, and a present that also waited for the display's
// refresh would beat against the loop's 16/17 ms schedule and drop frames. Instead a present
// shows its picture when the wait after it ends, at the frame's own slot on that schedule, so a
// cheap frame followed by a dear one still reach the screen evenly spaced.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#include <link.h>
#include <time.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"

SDL_Window* platformWindow = nullptr;
SDL_Renderer* platformRenderer = nullptr;
SDL_Texture* backBuffer = nullptr;         // null while drawing straight into the window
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
    int graphicsApi = 3;                    // 3: accelerated renderer, software as the fallback
    bool runWhileInactive = false;
    bool logEnabled = true;                 // the kit keeps no log file either way
    bool textInputEnabled = true;
} settings;

static std::string startError;              // why the last start failed
static bool closing = false;                // the window was closed; the program is to end
static SDL_Color backgroundColour = {0, 0, 0, 0};
static int presentCount = 0;                // presents since the process began
static bool showPending = false;            // a presented picture waits for its slot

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
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_StopTextInput();
}

// SDL unloads the graphics and sound drivers it opened when it shuts down, which buys nothing
// just before the process ends and leaves their leftover allocations without a name for the
// leak checker. Every library loaded so far stays resident instead.
static void KeepLoadedLibrariesResident() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

static int FailStart(const std::string& what, const std::string& reason) {
    startError = what + ": " + reason;
    EndPreparation();
    EndFonts();
    KeepLoadedLibrariesResident();
    if (backBuffer != nullptr) SDL_DestroyTexture(backBuffer);
    if (platformRenderer != nullptr) SDL_DestroyRenderer(platformRenderer);
    if (platformWindow != nullptr) SDL_DestroyWindow(platformWindow);
    backBuffer = nullptr;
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

static std::string NoDisplayReason() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return std::string("no X11 or Wayland display could be opened (DISPLAY=") + (x11 ? x11 : "unset") +
           ", WAYLAND_DISPLAY=" + (wayland ? wayland : "unset") + ")";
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

// True on an X server where no window manager runs: none has announced itself on the root
// window. Nobody acts on a full-screen request there, and SDL waits 100 ms for an answer.
static bool X11WithoutWindowManager() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(platformWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    Atom announcement = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (announcement == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    bool announced = XGetWindowProperty(display, DefaultRootWindow(display), announcement, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &remaining, &value) == Success &&
                     type == XA_WINDOW && count == 1;
    if (value != nullptr) XFree(value);
    return !announced;
}

// Opens the window hidden, with the flags its renderer needs, picks its full-screen kind, then
// shows it. Where no window manager runs, a window already covering the display in the wanted
// mode is the full-screen picture as it is, and is shown without the request. Desktop full screen starts out covering the whole display, so it fills the screen
// even where no window manager acts on the full-screen request. A Wayland client cannot switch
// the display's mode: the compositor gives the full-screen size, and the present scales to it.
static bool OpenWindow(Uint32 flags) {
    SDL_Rect place = {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                      settings.windowed ? settings.windowWidth : settings.width,
                      settings.windowed ? settings.windowHeight : settings.height};
    SDL_DisplayMode mode;
    bool wayland = std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0;
    bool exact = !settings.windowed && !wayland && FindExactMode(&mode);
    if (!settings.windowed && !exact) SDL_GetDisplayBounds(0, &place);
    platformWindow = SDL_CreateWindow(settings.title.c_str(), place.x, place.y, place.w, place.h,
                                      SDL_WINDOW_HIDDEN | flags);
    if (platformWindow == nullptr) return false;
    SetWindowIconFromData();
    if (exact) SDL_SetWindowDisplayMode(platformWindow, &mode);
    SDL_Rect display;
    bool coversDisplay = SDL_GetDisplayBounds(0, &display) == 0 && (exact ? mode.w : place.w) == display.w &&
                         (exact ? mode.h : place.h) == display.h;
    if (!settings.windowed && !(coversDisplay && X11WithoutWindowManager()))
        SDL_SetWindowFullscreen(platformWindow, exact ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(platformWindow);
    return true;
}

// True when the window's drawable area is exactly the back buffer's size.
static bool WindowIsBackBufferSize() {
    SDL_Texture* target = SDL_GetRenderTarget(platformRenderer);
    SDL_SetRenderTarget(platformRenderer, nullptr);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(platformRenderer, &width, &height);
    SDL_SetRenderTarget(platformRenderer, target);
    return width == backBufferWidth && height == backBufferHeight;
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
                                   backBufferWidth, backBufferHeight);
    if (backBuffer == nullptr) return false;
    SDL_SetTextureBlendMode(backBuffer, SDL_BLENDMODE_NONE);  // its alpha is not the window's business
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
            platformRenderer = SDL_CreateRenderer(platformWindow, index, SDL_RENDERER_TARGETTEXTURE);
        if (platformRenderer != nullptr && (DrawsIntoWindow() || MakeBackBuffer())) return true;
        if (platformRenderer != nullptr) why = "no 1920x1080 back buffer: ";
        *reasons += (reasons->empty() ? "" : "; ") + RendererName(index) + ": " + why + SDL_GetError();
        if (platformRenderer != nullptr) SDL_DestroyRenderer(platformRenderer);
        platformRenderer = nullptr;
    }
    return false;
}

// Asks the X server to paint the window black and does not wait: the server takes its first
// writes to the screen under the window while the caller goes on.
static void PaintWindowBlackOnServer() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(platformWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    XWindowAttributes size;
    if (XGetWindowAttributes(display, info.info.x11.window, &size) == 0) return;
    GC context = XCreateGC(display, info.info.x11.window, 0, nullptr);
    XSetForeground(display, context, BlackPixel(display, DefaultScreen(display)));
    XFillRectangle(display, info.info.x11.window, context, 0, 0, size.width, size.height);
    XFreeGC(display, context);
    XFlush(display);
}

// The window's own image (the software renderer's) is written first by the first present, on
// fresh pages here and in the X server, and the server pays once for reading it: about 90 ms in
// a virtual machine. The start waits for the title's image and music anyway, so a black picture
// is shown now. Its pages are made in one call rather than a trap per page while the server
// paints its side black.
static void ShowBlackWindowImage() {
    SDL_Surface* image = SDL_GetWindowSurface(platformWindow);
    if (image == nullptr) return;
    PaintWindowBlackOnServer();
    long page = sysconf(_SC_PAGESIZE);
    uintptr_t first = reinterpret_cast<uintptr_t>(image->pixels) & ~static_cast<uintptr_t>(page - 1);
    uintptr_t end = reinterpret_cast<uintptr_t>(image->pixels) + static_cast<size_t>(image->pitch) * image->h;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);  // refused before Linux 5.14: no matter
    SDL_FillRect(image, nullptr, 0);
    SDL_UpdateWindowSurface(platformWindow);
}

int PlatformStart() {
    if (platformRunning) return 0;
    InstallTouchedMemoryAllocator();
    StartPreparation();                     // decoding runs beside the rest of the start
    StartFonts();
    startError.clear();
    closing = false;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, settings.runWhileInactive ? "0" : "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (!settings.textInputEnabled) SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
    if (!settings.windowed) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");  // nothing to decorate
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return FailStart("cannot open a display", SDL_GetError());
    if (FellBackToNoDisplay()) return FailStart("cannot open a display", NoDisplayReason());

    // The software renderer writes the window's own image where there is one; elsewhere SDL
    // shows its picture through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, VideoDriverShowsSoftwareImage() ? "0" : "1");
    std::string reasons;
    std::vector<int> order = RendererOrder(&reasons);
    if (order.empty()) return FailStart("cannot create a renderer", reasons.empty() ? "SDL offers none" : reasons);
    if (!MakeRenderer(order, &reasons)) return FailStart("cannot create a renderer", reasons);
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
    showPending = false;
    if (backBuffer != nullptr) SDL_DestroyTexture(backBuffer);
    SDL_DestroyRenderer(platformRenderer);
    SDL_DestroyWindow(platformWindow);
    backBuffer = nullptr;
    platformRenderer = nullptr;
    platformWindow = nullptr;
    platformRunning = false;
    SDL_Quit();
    return 0;
}

// Hands the presented picture to the display.
static void ShowPresentedPicture() {
    if (!showPending) return;
    showPending = false;
    SDL_Texture* target = SDL_GetRenderTarget(platformRenderer);
    if (target != nullptr) SDL_SetRenderTarget(platformRenderer, nullptr);
    SDL_RenderPresent(platformRenderer);
    if (target != nullptr) SDL_SetRenderTarget(platformRenderer, target);
}

// Drains the event queue; -1 once the window has been closed or the kit is not running.
int PlatformPumpMessages() {
    if (!platformRunning) return -1;
    ShowPresentedPicture();                 // a frame that left no time to wait is shown late
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) closing = true;
        HandleDeviceEvent(event);
    }
    return closing ? -1 : 0;
}

// Nanoseconds of the monotonic clock since the kit's clock began (the first reading).
static int64_t ClockNanoseconds() {
    static timespec origin = [] { timespec now; clock_gettime(CLOCK_MONOTONIC, &now); return now; }();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<int64_t>(now.tv_sec) - origin.tv_sec) * 1000000000 + (now.tv_nsec - origin.tv_nsec);
}

// Milliseconds since the kit's clock began, wrapping to 0 after 2^31 - 1.
int32_t PlatformMilliseconds() {
    return static_cast<int32_t>((ClockNanoseconds() / 1000000) & 0x7FFFFFFF);
}

double PlatformPreciseMilliseconds() {
    return static_cast<double>(ClockNanoseconds()) / 1e6;
}

// Sleeps until the clock has advanced by the given milliseconds, so a wait worked out from a
// clock reading ends right on schedule, then shows the picture presented before it. Wakes every
// few milliseconds to notice a window close.
void PlatformWait(int milliseconds) {
    constexpr int64_t sliceNanoseconds = 4000000;
    constexpr int64_t nanosecondsPerMillisecond = 1000000;
    if (milliseconds <= 0 || closing) return ShowPresentedPicture();
    int64_t deadline = (ClockNanoseconds() / nanosecondsPerMillisecond + milliseconds) * nanosecondsPerMillisecond;
    // Time enough to spare makes the textures of images prepared meanwhile, one at a time.
    constexpr int64_t textureMargin = 6 * nanosecondsPerMillisecond;
    while (deadline - ClockNanoseconds() > textureMargin && MakeOneTextureAhead()) {}
    for (;;) {
        int64_t now = ClockNanoseconds();
        if (now >= deadline) return ShowPresentedPicture();
        if (platformRunning) {
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return ShowPresentedPicture();
        }
        int64_t step = std::min(deadline - now, sliceNanoseconds);
        timespec pause = {static_cast<time_t>(step / 1000000000), static_cast<long>(step % 1000000000)};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
    }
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
    ShowPresentedPicture();
    if (backBuffer == nullptr && !WindowIsBackBufferSize()) MakeBackBuffer();  // drawn into the window so far
    SDL_SetRenderTarget(platformRenderer, backBuffer);
    SDL_SetRenderDrawColor(platformRenderer, backgroundColour.r, backgroundColour.g, backgroundColour.b,
                           backgroundColour.a);
    SDL_RenderClear(platformRenderer);
}

// Scales the back buffer into the window, keeping its shape, with black bars where they fall.
// At one to one (a real 1920x1080 mode) there are no bars to clear and nothing to filter,
// which halves the cost of a present on a software rasteriser.
static void CopyBackBufferToWindow() {
    SDL_SetRenderTarget(platformRenderer, nullptr);
    int outputWidth = 0, outputHeight = 0;                   // the window's, now it is the target
    SDL_GetRendererOutputSize(platformRenderer, &outputWidth, &outputHeight);
    double scale = std::min(static_cast<double>(outputWidth) / backBufferWidth,
                            static_cast<double>(outputHeight) / backBufferHeight);
    SDL_Rect target;
    target.w = static_cast<int>(backBufferWidth * scale + 0.5);
    target.h = static_cast<int>(backBufferHeight * scale + 0.5);
    target.x = (outputWidth - target.w) / 2;
    target.y = (outputHeight - target.h) / 2;
    bool oneToOne = target.w == backBufferWidth && target.h == backBufferHeight;
    bool fillsOutput = target.w == outputWidth && target.h == outputHeight;
    if (!fillsOutput) {
        SDL_SetRenderDrawColor(platformRenderer, 0, 0, 0, 255);
        SDL_RenderClear(platformRenderer);
    }
    SDL_SetTextureScaleMode(backBuffer, oneToOne ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(platformRenderer, backBuffer, nullptr, &target);
    SDL_SetRenderTarget(platformRenderer, backBuffer);
}

// The picture reaches the screen when the wait after the present ends (or at the next pump);
// the very first one at once, as there is no schedule to keep yet.
void PlatformPresent() {
    if (!platformRunning) return;
    ShowPresentedPicture();
    if (backBuffer != nullptr) CopyBackBufferToWindow();
    showPending = true;
    if (++presentCount == 1) ShowPresentedPicture();
}

int PlatformPresentCount() { return presentCount; }

// The pixels the software renderer draws the back buffer into, for drawing done on the CPU:
// the window's own image while it is the back buffer; null otherwise.
SDL_Surface* SoftwareBackBufferSurface() {
    if (!platformRunning || backBuffer != nullptr) return nullptr;
    return SDL_GetWindowSurface(platformWindow);
}
