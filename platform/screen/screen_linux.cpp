// SPDX-License-Identifier: Zlib
// platform/screen/screen_linux.cpp - the screen on Linux: the few things asked of an X server
// directly (whether a window manager runs, a black window painted by the server), whether GL
// would run on the CPU, and the capture's directory and atomic save.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <csignal>
#include <string>
#include <vector>
#include "platform/internal.h"
#include "platform/system.h"

void SystemIgnoreClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

// Tests count the pictures of the Linux build from outside (a preloaded SDL_RenderPresent).
void SystemPictureShown() {}

// True on an X server where no window manager runs: none has announced itself on the root
// window. Nobody acts on a full-screen request there, and SDL waits 100 ms for an answer.
bool SystemWithoutWindowManager() {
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

// Asks the X server to paint the window black and does not wait: the server takes its first
// writes to the screen under the window while the caller goes on.
void SystemPaintWindowBlack() {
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

// True when Mesa is told to rasterise on the CPU whatever the hardware (its own yes/no words).
static bool MesaForcedToSoftware() {
    const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (value == nullptr) return false;
    for (const char* yes : {"1", "true", "yes", "y"})
        if (SDL_strcasecmp(value, yes) == 0) return true;
    return false;
}

// True when EGL can enumerate its devices and all of them are Mesa's software device: no GPU
// that GL could use. False when there is one, or when EGL cannot tell (then nothing is assumed).
// Asked without starting GL: a client extension, answered without loading any driver (~15 ms).
static bool OnlySoftwareGlDevices() {
    constexpr int deviceExtensions = 0x3055;    // EGL_EXTENSIONS, asked of a device
    constexpr int deviceLimit = 16;
    // Stays loaded: SDL may load it again for GL, and unloading it buys nothing.
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (egl == nullptr) return false;
    using GetProcAddress = void* (*)(const char*);
    using QueryDevices = unsigned (*)(int, void**, int*);
    using QueryDeviceString = const char* (*)(void*, int);
    auto getProcAddress = reinterpret_cast<GetProcAddress>(dlsym(egl, "eglGetProcAddress"));
    if (getProcAddress == nullptr) return false;
    auto queryDevices = reinterpret_cast<QueryDevices>(getProcAddress("eglQueryDevicesEXT"));
    auto queryDeviceString = reinterpret_cast<QueryDeviceString>(getProcAddress("eglQueryDeviceStringEXT"));
    if (queryDevices == nullptr || queryDeviceString == nullptr) return false;
    void* devices[deviceLimit];
    int count = 0;
    if (queryDevices(deviceLimit, devices, &count) == 0 || count <= 0) return false;
    for (int k = 0; k < count; ++k) {
        const char* extensions = queryDeviceString(devices[k], deviceExtensions);
        if (extensions == nullptr || std::strstr(extensions, "EGL_MESA_device_software") == nullptr) return false;
    }
    return true;
}

// GL on llvmpipe or softpipe.
bool SystemGpuDrawsOnCpu() { return MesaForcedToSoftware() || OnlySoftwareGlDevices(); }

// SDL's own order: its GL renderers.
std::string SystemPreferredRenderer() { return ""; }

std::string SystemNoDisplayReason() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return std::string("no X11 or Wayland display could be opened (DISPLAY=") + (x11 ? x11 : "unset") +
           ", WAYLAND_DISPLAY=" + (wayland ? wayland : "unset") + ")";
}

// Every library loaded so far stays resident: SDL's unloading of its drivers would leave their
// leftover allocations without a name for the leak checker.
void SystemKeepLoadedLibrariesResident() {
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

// SDL's hint keeps the input method away on X11 and Wayland.
void SystemDisableInputMethod() {}

bool SystemIsDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool SystemCreateDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::create_directory(path, error);
}

long SystemProcessId() { return static_cast<long>(getpid()); }

bool SystemProcessIsGone(long process) { return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH; }

// A fresh temporary file in dir that no other process shares: unnamed where the file system
// allows it (a killed game then leaves nothing), else a unique name of ours. -1 with errno.
static int OpenTemporary(const std::string& dir, const std::string& partStem, std::string* name) {
    name->clear();
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string pattern = partStem + "XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    *name = pattern;
    constexpr mode_t captureMode = 0644;        // as a plain new file would be, not mkstemp's 0600
    fchmod(fd, captureMode);
    return fd;
}

// Writes all the bytes, then asks for them to be on the disk.
static bool WriteAndSync(int fd, const std::vector<unsigned char>& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return fsync(fd) == 0;
}

// Written and synced in a temporary file of the same directory, then renamed over path, so an
// existing file is replaced at once and nothing half-written ever has its name.
bool SystemSaveFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                              const std::string& partStem, std::string* why) {
    std::filesystem::path target = PathFromUtf8(path);
    std::string dir = target.has_parent_path() ? Utf8FromPath(target.parent_path()) : ".";
    std::string partName;
    int fd = OpenTemporary(dir, partStem, &partName);
    bool ok = fd >= 0 && WriteAndSync(fd, bytes);
    // An unnamed file gets a name of ours first: linking cannot replace, renaming can.
    for (int attempt = 0; ok && partName.empty() && attempt < 100; ++attempt) {
        std::string candidate = partStem + std::to_string(attempt);
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) partName = candidate;
        else if (errno != EEXIST) ok = false;
    }
    ok = ok && !partName.empty() && std::rename(partName.c_str(), path.c_str()) == 0;
    if (!ok) *why = std::strerror(errno);
    if (!ok && !partName.empty()) unlink(partName.c_str());
    if (fd >= 0) close(fd);
    return ok;
}
