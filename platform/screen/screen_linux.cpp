// SPDX-License-Identifier: Zlib
// platform/screen/x11.cpp - the few things asked of an X server directly, where SDL has no call
// for them: whether a window manager runs, and a black window painted by the server itself.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include "platform/internal.h"

// True on an X server where no window manager runs: none has announced itself on the root
// window. Nobody acts on a full-screen request there, and SDL waits 100 ms for an answer.
bool X11WithoutWindowManager() {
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
void PaintWindowBlackOnServer() {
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
