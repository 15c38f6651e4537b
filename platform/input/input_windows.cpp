// SPDX-License-Identifier: Zlib
// platform/input/input_windows.cpp - the keys down in Windows' own key state, for what SDL's
// events cannot tell: keys held before the window opened, and keys held for another window when
// the focus came. GetAsyncKeyState answers for the keyboard whichever window has the focus.
#include <windows.h>
#include <algorithm>
#include "platform/internal.h"
#include "platform/system.h"

// Keys whose scancode comes after an E0 prefix: DirectInput codes them with bit 7 set.
static bool IsExtendedKey(int virtualKey) {
    static const int extended[] = {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_INSERT,
                                   VK_DELETE, VK_DIVIDE, VK_RCONTROL, VK_RMENU, VK_LWIN, VK_RWIN, VK_APPS, VK_SLEEP};
    constexpr int firstBrowserKey = VK_BROWSER_BACK, lastLaunchKey = VK_LAUNCH_APP2;  // browser and media keys
    return std::find(std::begin(extended), std::end(extended), virtualKey) != std::end(extended) ||
           (virtualKey >= firstBrowserKey && virtualKey <= lastLaunchKey);
}

// The DirectInput code of the key, from its scancode in the keyboard layout now in use: the
// codes name places on the keyboard, as the scancodes do. 0 when it has none.
static int KeyCodeOfVirtualKey(int virtualKey) {
    switch (virtualKey) {
    case VK_PAUSE: return 0xC5;                     // E1 1D 45: no scancode of its own
    case VK_NUMLOCK: return 0x45;                   // its scancode is sent with E0, its code has none
    case VK_SNAPSHOT: return 0xB7;
    default: break;
    }
    UINT scancode = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC) & 0xFF;
    constexpr UINT extendedBit = 0x80;
    if (scancode == 0 || scancode >= extendedBit) return 0;
    return static_cast<int>(IsExtendedKey(virtualKey) ? scancode | extendedBit : scancode);
}

// Every virtual key asked; Shift, Ctrl and Alt by their left and right keys, which carry the codes.
bool SystemKeysDown(bool down[256]) {
    std::fill(down, down + 256, false);
    constexpr SHORT downNow = static_cast<SHORT>(0x8000);
    for (int virtualKey = 1; virtualKey < 255; ++virtualKey) {
        if (virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU) continue;
        if ((GetAsyncKeyState(virtualKey) & downNow) == 0) continue;
        if (int code = KeyCodeOfVirtualKey(virtualKey); code != 0) down[code] = true;
    }
    return true;
}
