// SPDX-License-Identifier: Zlib
// platform/input/input_linux.cpp - the keys down in the X server, for what SDL's events cannot
// tell: keys held before the window opened, and keys held for another window when the focus came.
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <cstring>
#include "platform/internal.h"
#include "platform/system.h"

// The X server's display when the window is an X11 one; null on other video drivers.
static Display* WindowDisplay() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (platformWindow == nullptr || SDL_GetWindowWMInfo(platformWindow, &info) != SDL_TRUE) return nullptr;
    return info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display : nullptr;
}

// The DirectInput code of an X keycode. Linux X servers number keys as the kernel does, plus 8
// (checked on two keys where older numberings differ); the kernel's codes up to 88 are the PC
// keyboard's scancodes, which DirectInput uses too, and the keys beyond have codes of their own.
static int KeyCodeOfXKey(Display* display, int xKeycode) {
    constexpr int kernelOffset = 8;
    static const struct { int kernel; uint8_t code; } extendedKeys[] = {
        {96, 0x9C}, {97, 0x9D}, {98, 0xB5}, {99, 0xB7}, {100, 0xB8}, {102, 0xC7}, {103, 0xC8},
        {104, 0xC9}, {105, 0xCB}, {106, 0xCD}, {107, 0xCF}, {108, 0xD0}, {109, 0xD1}, {110, 0xD2},
        {111, 0xD3}, {113, 0xA0}, {114, 0xAE}, {115, 0xB0}, {116, 0xDE}, {117, 0x8D}, {119, 0xC5},
        {121, 0xB3}, {124, 0x7D}, {125, 0xDB}, {126, 0xDC}, {127, 0xDD}, {140, 0xA1}, {142, 0xDF},
        {163, 0x99}, {164, 0xA2}, {165, 0x90}, {166, 0xA4}, {172, 0xB2}, {183, 0x64}, {184, 0x65},
        {185, 0x66}, {89, 0x73}, {92, 0x79}, {94, 0x7B}, {93, 0x70},
    };
    static int kernelNumbering = -1;            // unknown, 0 no, 1 yes
    if (kernelNumbering < 0) {
        constexpr int escapeKey = 1 + kernelOffset, upKey = 103 + kernelOffset;
        kernelNumbering = XkbKeycodeToKeysym(display, escapeKey, 0, 0) == XK_Escape &&
                          XkbKeycodeToKeysym(display, upKey, 0, 0) == XK_Up;
    }
    int kernel = xKeycode - kernelOffset;
    if (kernelNumbering == 0 || kernel <= 0) return 0;
    constexpr int lastPcScancode = 88;
    if (kernel <= lastPcScancode) return kernel == 84 ? 0 : kernel;
    for (const auto& key : extendedKeys)
        if (key.kernel == kernel) return key.code;
    return 0;
}

// The keys down in the server by DirectInput code; false, with nothing written, when the window
// is no X11 one.
bool SystemKeysDown(bool down[256]) {
    Display* display = WindowDisplay();
    if (display == nullptr) return false;
    char keymap[32];
    XQueryKeymap(display, keymap);
    std::memset(down, 0, 256 * sizeof(bool));
    for (int xKeycode = 0; xKeycode < 256; ++xKeycode) {
        int code = KeyCodeOfXKey(display, xKeycode);
        if (code != 0 && ((keymap[xKeycode / 8] >> (xKeycode % 8)) & 1)) down[code] = true;
    }
    return true;
}
