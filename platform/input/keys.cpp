// SPDX-License-Identifier: Zlib
// platform/input/keys.cpp - keyboard and mouse, as the game's window has them.
//
// Keys are followed through SDL's events as they are queued (an event watch), so a change of
// focus is seen in its place among the key events. Three rules on top of the events, where
// "the server" is the X server, or Windows' own key state:
// - A key down in the X server when the window opens counts as down until the server reports it
//   up: it sends no event, and Escape held before the start must still end the program.
// - A key down in the server when the window gains the focus was pressed for another window: it
//   counts as up, whatever SDL or the key's repeat sends, until it has been let go. Losing the
//   focus lets go of every key that events put down.
// - Each all-keys query moves a key's reported state one flip along what the key did since the
//   last query, so a tap between two queries reads down in one of them, and a release and a
//   press between two that both find it down still show as up, then down. At most one whole tap
//   waits behind the flip shown, so hammering faster than that costs presses but never lag.
// Keys are reported in the DirectInput keyboard numbering (the table below).
#include <algorithm>
#include <cstring>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/system.h"

// SDL scancode -> DirectInput keyboard code, for the whole standard keyboard.
static const struct KeyMapping {
    SDL_Scancode scancode;
    uint8_t code;
} keyTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},  // katakana/hiragana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // ro / ABNT slash
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // henkan
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // yen
    {SDL_SCANCODE_KP_EQUALS, 0x8D}, {SDL_SCANCODE_AUDIOPREV, 0x90}, {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_AUDIOMUTE, 0xA0},
    {SDL_SCANCODE_CALCULATOR, 0xA1}, {SDL_SCANCODE_AUDIOPLAY, 0xA2}, {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xB0}, {SDL_SCANCODE_AC_HOME, 0xB2},
    {SDL_SCANCODE_KP_COMMA, 0xB3}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE}, {SDL_SCANCODE_SLEEP, 0xDF}, {SDL_SCANCODE_AC_SEARCH, 0xE5},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6}, {SDL_SCANCODE_AC_REFRESH, 0xE7}, {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9}, {SDL_SCANCODE_AC_BACK, 0xEA}, {SDL_SCANCODE_COMPUTER, 0xEB},
    {SDL_SCANCODE_MAIL, 0xEC}, {SDL_SCANCODE_MEDIASELECT, 0xED},
};

static bool downByEvents[256] = {};                // DirectInput codes down by the events so far
static bool heldUnseen[256] = {};                  // down when the window opened, no event since
static bool heldElsewhere[256] = {};               // down when the focus came; ignored until let go
static int flips[256] = {};                        // changes of state not yet reported
static uint8_t reported[256] = {};                 // what the last all-keys query said
static bool askServer = false;                     // some key waits for the server to report it up
static bool windowHasFocus = true;                 // until told otherwise: no other window had it
static int mouseBits = 0;                          // bit 0 left, 1 right, 2 middle, 3..7 more
static int endKey = 0;                             // the key that ends the program, 0 for none
static bool endKeyPressed = false;                 // it went down since the start

int PlatformKeyCodeFromScancode(int sdlScancode) {
    for (const KeyMapping& mapping : keyTable)
        if (mapping.scancode == sdlScancode) return mapping.code;
    return 0;
}

// Whether some SDL scancode maps to the code, so that events can report the key.
static bool IsTableCode(int code) {
    for (const KeyMapping& mapping : keyTable)
        if (mapping.code == code) return true;
    return false;
}

// The keys down in the X server (or Windows), by DirectInput code, counting only keys that events
// could report too. False, with nothing written, when the system cannot tell (input_linux.cpp,
// input_windows.cpp).
static bool ServerKeysDown(bool down[256]) {
    if (!SystemKeysDown(down)) return false;
    for (int code = 0; code < 256; ++code) down[code] = down[code] && IsTableCode(code);
    return true;
}

// The key's state as the game should see it now.
static bool IsDown(int code) {
    return (downByEvents[code] && !heldElsewhere[code]) || heldUnseen[code];
}

// Counts the flip, if any, between a key's state before a change and after it.
static void NoteEdge(int code, bool wasDown) {
    if (IsDown(code) != wasDown) ++flips[code];
}

// Shared with the pads' buttons, which follow the same rule.
uint8_t ReportNextFlip(uint8_t* reported, int* flips, bool present) {
    constexpr int waitingLimit = 2;                // one whole tap behind the flip shown now
    if (*flips > 0) {
        *reported ^= 1;
        --*flips;
    } else {
        *reported = present ? 1 : 0;
    }
    if (*flips > waitingLimit) *flips = waitingLimit - *flips % 2;
    return *reported;
}

// Whether any key waits for the server to report it up.
static void UpdateAskServer() {
    askServer = std::find(std::begin(heldUnseen), std::end(heldUnseen), true) != std::end(heldUnseen) ||
                std::find(std::begin(heldElsewhere), std::end(heldElsewhere), true) != std::end(heldElsewhere);
}

// Drops the keys that wait for the server once it reports them up: their release may never
// reach SDL, which never had them down.
static void ForgetKeysLetGo() {
    bool down[256];
    if (!ServerKeysDown(down)) return;
    for (int code = 0; code < 256; ++code) {
        if (down[code]) continue;
        bool wasDown = IsDown(code);
        heldUnseen[code] = heldElsewhere[code] = false;
        NoteEdge(code, wasDown);
    }
    UpdateAskServer();
}

// Keys held when the window opens, before any event of theirs.
static void TakeKeysHeldAtStart() {
    bool down[256];
    if (!ServerKeysDown(down)) return;
    for (int code = 0; code < 256; ++code) heldUnseen[code] = down[code] && !downByEvents[code];
    UpdateAskServer();
}

// The focus arrives: whatever is down in the server and not already counted belongs to the
// window that had the focus. Asked now, as the event is queued, so that a key pressed just after
// the focus came is not taken for one of them.
static void FocusGained() {
    windowHasFocus = true;
    bool down[256];
    if (!ServerKeysDown(down)) return;
    for (int code = 0; code < 256; ++code)
        if (down[code] && !IsDown(code)) heldElsewhere[code] = true;
    UpdateAskServer();
}

// The focus leaves: the keys that events put down are let go, as far as the game is concerned.
static void FocusLost() {
    windowHasFocus = false;
    for (int code = 0; code < 256; ++code) {
        bool wasDown = IsDown(code);
        downByEvents[code] = false;
        NoteEdge(code, wasDown);
    }
}

// A key event from the focused window; repeats and keys held for another window change nothing.
static void KeyEvent(const SDL_KeyboardEvent& key) {
    int code = PlatformKeyCodeFromScancode(key.keysym.scancode);
    if (code == 0) return;
    bool wasDown = IsDown(code);
    if (key.type == SDL_KEYDOWN) {
        if (heldElsewhere[code] || key.repeat != 0) return;
        downByEvents[code] = true;
        endKeyPressed |= code == endKey && !wasDown;
    } else {
        downByEvents[code] = heldElsewhere[code] = false;
    }
    heldUnseen[code] = false;                      // events report this key from now on
    NoteEdge(code, wasDown);
}

// Called by SDL as each event is queued, in order, before the game polls it.
static int WatchKeys(void*, SDL_Event* event) {
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: KeyEvent(event->key); break;
    case SDL_WINDOWEVENT:
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) FocusGained();
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) FocusLost();
        break;
    default: break;
    }
    return 0;
}

// Asks the server only while some key waits for it to report it up.
int PlatformGetAllKeys(uint8_t keys[256]) {
    if (askServer) ForgetKeysLetGo();
    for (int code = 0; code < 256; ++code) keys[code] = ReportNextFlip(&reported[code], &flips[code], IsDown(code));
    return 0;
}

// As the last focus event said; true before any.
bool PlatformHasInputFocus() { return windowHasFocus; }

int PlatformGetMouseButtons() { return mouseBits; }

// SDL numbers left 1, middle 2, right 3, then the extra buttons; the bits go left, right, middle.
static int MouseBit(int sdlButton) {
    constexpr int lastButtonBit = 7;
    if (sdlButton == SDL_BUTTON_LEFT) return 1 << 0;
    if (sdlButton == SDL_BUTTON_RIGHT) return 1 << 1;
    if (sdlButton == SDL_BUTTON_MIDDLE) return 1 << 2;
    if (sdlButton >= SDL_BUTTON_X1 && sdlButton - 1 <= lastButtonBit) return 1 << (sdlButton - 1);
    return 0;
}

void PlatformSetEndKey(int keyCode) { endKey = keyCode; }

// A press of the end key reaches the game's next snapshot or the one after (flips queue), and
// the loop ends on it, so from here on nothing is worth waiting for.
bool EndKeyPressed() { return endKeyPressed; }
bool EndKeyWatched() { return endKey != 0; }

// Every key up and unreported, the focus ours.
static void ForgetKeys() {
    for (bool* table : {downByEvents, heldUnseen, heldElsewhere}) std::fill(table, table + 256, false);
    std::memset(reported, 0, sizeof reported);
    std::memset(flips, 0, sizeof flips);
    askServer = false;
    endKeyPressed = false;
    windowHasFocus = true;
    mouseBits = 0;
}

// Keys held now count as down; from here on the watch follows every key event.
void StartInputDevices() {
    ForgetKeys();
    TakeKeysHeldAtStart();
    SDL_AddEventWatch(WatchKeys, nullptr);
    StartPads();
}

// Closes the pads and forgets every key.
void EndInputDevices() {
    EndPads();
    SDL_DelEventWatch(WatchKeys, nullptr);
    ForgetKeys();
}

// The events the pump polls: mouse buttons here, the pads' own in pads.cpp; keys went by the watch.
void HandleDeviceEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: mouseBits |= MouseBit(event.button.button); break;
    case SDL_MOUSEBUTTONUP: mouseBits &= ~MouseBit(event.button.button); break;
    default: HandlePadEvent(event); break;
    }
}
