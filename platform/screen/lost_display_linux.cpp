// SPDX-License-Identifier: Zlib
// platform/screen/lost_display.cpp - the display server going away under a running program (the X
// server ended, the Wayland compositor crashed). There is nothing left to draw on, so the program
// ends at once with one line and exit code 1: Xlib's own handler would call exit(), whose static
// destructors meet the still-joinable worker threads and abort.
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>
#include <cstring>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/system.h"

namespace {

constexpr int lostDisplayExitCode = 1;

// Xlib calls this once the connection fails; it must not return.
int LostX11Display(Display* display) {
    PlatformReport("lost the connection to the display %s", DisplayString(display));
    _exit(lostDisplayExitCode);
}

}  // namespace

// The handler is process-wide in Xlib and covers the GL drivers' use of the same connection.
void CatchLostDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(LostX11Display);
}

// SDL tells a lost Wayland compositor as a quit; the connection's own error tells it from the
// window being closed. libwayland-client is SDL's, loaded already: looked up, not linked.
void EndIfWaylandLost() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (platformWindow == nullptr || SDL_GetWindowWMInfo(platformWindow, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_WAYLAND)
        return;
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    auto displayError = library == nullptr ? nullptr
                                           : reinterpret_cast<int (*)(wl_display*)>(dlsym(library, "wl_display_get_error"));
    int error = displayError == nullptr ? 0 : displayError(info.info.wl.display);
    if (library != nullptr) dlclose(library);
    if (error == 0) return;
    PlatformReport("lost the connection to the Wayland compositor: %s", std::strerror(error));
    _exit(lostDisplayExitCode);
}
