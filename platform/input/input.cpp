// SPDX-License-Identifier: Zlib
// platform/input/input.cpp - keyboard, mouse and pads.
//
// Keys and mouse buttons are kept from the events the message pump hands over, so a snapshot
// sees exactly what had arrived by the last pump. A key that went down before the window had the
// keyboard (before it appeared, or while another window had the focus) sends no event; SDL learns
// of it neither. So on X11 the keys that are down are asked of the X server when the window opens
// and whenever it gains the focus, and each such key counts as down until the server reports it
// up. Keys are reported in the DirectInput keyboard numbering (the table below). Pads: SDL game controllers in the XInput layout come first (at
// most four), then every other joystick, which counts but reads as zeros; 16 in all.
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"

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

static bool scancodeDown[SDL_NUM_SCANCODES] = {};  // as of the last event the pump handed over
static bool heldUnseen[256] = {};                  // DirectInput codes down without an event so far
static bool anyHeldUnseen = false;
static int mouseBits = 0;                          // bit 0 left, 1 right, 2 middle, 3..7 more
static bool padVibration = false;                  // recorded; nothing in the game rumbles

struct OpenPad {
    SDL_JoystickID id;                             // instance id, as removal events name it
    SDL_GameController* controller;                // null for a joystick without the XInput layout
    SDL_Joystick* joystick;
};
static std::vector<OpenPad> openPads;              // in order of arrival

int PlatformKeyCodeFromScancode(int sdlScancode) {
    for (const KeyMapping& mapping : keyTable)
        if (mapping.scancode == sdlScancode) return mapping.code;
    return 0;
}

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

static bool IsTableCode(int code) {
    for (const KeyMapping& mapping : keyTable)
        if (mapping.code == code) return true;
    return false;
}

// Asks the X server which keys are down; every one of them that no event has reported counts as
// down from now on, until the server says it is up (its release may never reach SDL).
static void AskServerForHeldKeys() {
    Display* display = WindowDisplay();
    if (display == nullptr) return;
    char keymap[32];
    XQueryKeymap(display, keymap);
    uint8_t byEvents[256];
    std::memset(byEvents, 0, sizeof byEvents);
    for (const KeyMapping& mapping : keyTable)
        if (scancodeDown[mapping.scancode]) byEvents[mapping.code] = 1;
    for (int xKeycode = 0; xKeycode < 256; ++xKeycode) {
        int code = KeyCodeOfXKey(display, xKeycode);
        if (code == 0 || !IsTableCode(code)) continue;  // only keys that events could report too
        bool down = (keymap[xKeycode / 8] >> (xKeycode % 8)) & 1;
        if (down && byEvents[code] == 0) heldUnseen[code] = true;
        if (!down) heldUnseen[code] = false;
    }
    anyHeldUnseen = std::find(std::begin(heldUnseen), std::end(heldUnseen), true) != std::end(heldUnseen);
}

int PlatformGetAllKeys(uint8_t keys[256]) {
    std::memset(keys, 0, 256);
    for (const KeyMapping& mapping : keyTable)
        if (scancodeDown[mapping.scancode]) keys[mapping.code] = 1;
    if (anyHeldUnseen) AskServerForHeldKeys();  // drops the ones let go since
    for (int code = 0; code < 256; ++code)
        if (heldUnseen[code]) keys[code] = 1;
    return 0;
}

int PlatformGetMouseButtons() { return mouseBits; }

void PlatformSetPadVibration(bool enabled) { padVibration = enabled; }

// SDL numbers left 1, middle 2, right 3, then the extra buttons; the bits go left, right, middle.
static int MouseBit(int sdlButton) {
    constexpr int lastButtonBit = 7;
    if (sdlButton == SDL_BUTTON_LEFT) return 1 << 0;
    if (sdlButton == SDL_BUTTON_RIGHT) return 1 << 1;
    if (sdlButton == SDL_BUTTON_MIDDLE) return 1 << 2;
    if (sdlButton >= SDL_BUTTON_X1 && sdlButton - 1 <= lastButtonBit) return 1 << (sdlButton - 1);
    return 0;
}

static void OpenPadDevice(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const OpenPad& pad : openPads)
        if (pad.id == id) return;
    OpenPad pad = {id, nullptr, nullptr};
    if (SDL_IsGameController(deviceIndex)) pad.controller = SDL_GameControllerOpen(deviceIndex);
    pad.joystick = pad.controller != nullptr ? SDL_GameControllerGetJoystick(pad.controller)
                                             : SDL_JoystickOpen(deviceIndex);
    if (pad.joystick == nullptr) return;
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    openPads.push_back(pad);
}

static void ClosePad(const OpenPad& pad) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
    else SDL_JoystickClose(pad.joystick);
}

void StartInputDevices() {
    std::memset(scancodeDown, 0, sizeof scancodeDown);
    std::memset(heldUnseen, 0, sizeof heldUnseen);
    anyHeldUnseen = false;
    mouseBits = 0;
    AskServerForHeldKeys();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // pads keep reading unfocused
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) OpenPadDevice(index);
}

void EndInputDevices() {
    for (const OpenPad& pad : openPads) ClosePad(pad);
    openPads.clear();
    std::memset(scancodeDown, 0, sizeof scancodeDown);
    std::memset(heldUnseen, 0, sizeof heldUnseen);
    anyHeldUnseen = false;
    mouseBits = 0;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void HandleDeviceEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.keysym.scancode >= 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES) {
            scancodeDown[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
            int code = PlatformKeyCodeFromScancode(event.key.keysym.scancode);
            if (code != 0) heldUnseen[code] = false;  // events report this key from now on
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) AskServerForHeldKeys();
        break;
    case SDL_MOUSEBUTTONDOWN: mouseBits |= MouseBit(event.button.button); break;
    case SDL_MOUSEBUTTONUP: mouseBits &= ~MouseBit(event.button.button); break;
    case SDL_JOYDEVICEADDED: OpenPadDevice(event.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED:
        for (auto pad = openPads.begin(); pad != openPads.end(); ++pad) {
            if (pad->id != event.jdevice.which) continue;
            ClosePad(*pad);
            openPads.erase(pad);
            break;
        }
        break;
    default: break;
    }
}

// The pad that number n (from 1) names: the first four controllers, then the rest in order
// of arrival. Rebuilt on every call since pads come and go between frames.
static const OpenPad* RegisteredPad(int padNumber, bool* xinputLayout) {
    constexpr int controllerLimit = 4;
    int position = 0;
    int controllersSeen = 0;
    for (const OpenPad& pad : openPads) {
        if (pad.controller == nullptr || controllersSeen == controllerLimit) continue;
        ++controllersSeen;
        if (++position == padNumber) { *xinputLayout = true; return &pad; }
    }
    controllersSeen = 0;
    for (const OpenPad& pad : openPads) {
        if (pad.controller != nullptr && controllersSeen++ < controllerLimit) continue;
        if (++position == padNumber) { *xinputLayout = false; return &pad; }
    }
    return nullptr;
}

int PlatformGetPadCount() {
    constexpr int padLimit = 16;
    return static_cast<int>(std::min<size_t>(openPads.size(), padLimit));
}

// SDL's axes run -32768..32767 with y positive down; XInput has y positive up.
static int16_t StickUp(Sint16 sdlY) {
    return static_cast<int16_t>(sdlY == -32768 ? 32767 : -sdlY);
}

// SDL's triggers run 0..32767; XInput's 0..255.
static uint8_t Trigger(Sint16 sdlValue) {
    return static_cast<uint8_t>(sdlValue <= 0 ? 0 : (sdlValue * 255 + 16383) / 32767);
}

// Reads a controller into the XInput record; anything else, or an unreadable one, reads as zeros.
int PlatformGetPadState(int padNumber, PadRecord* record) {
    // Entry k of the record is XInput's button bit k; bits 10 and 11 have no button.
    static const SDL_GameControllerButton buttonBits[16] = {
        SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    };
    std::memset(record, 0, sizeof *record);
    bool xinputLayout = false;
    const OpenPad* pad = RegisteredPad(padNumber, &xinputLayout);
    if (pad == nullptr || !xinputLayout || !SDL_GameControllerGetAttached(pad->controller)) return -1;
    SDL_GameController* controller = pad->controller;
    for (int bit = 0; bit < 16; ++bit)
        if (buttonBits[bit] != SDL_CONTROLLER_BUTTON_INVALID)
            record->buttons[bit] = SDL_GameControllerGetButton(controller, buttonBits[bit]) != 0 ? 1 : 0;
    record->leftTrigger = Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    record->rightTrigger = Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    record->thumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    record->thumbLY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    record->thumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    record->thumbRY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return 0;
}
