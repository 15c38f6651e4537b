// SPDX-License-Identifier: Zlib
// platform/input/pads.cpp - game pads: SDL game controllers in the XInput layout come first (at
// most four), then every other joystick, which counts but reads as zeros; 16 in all.
//
// A button that goes down and up between two reads of its pad still reads down in one, as keys
// do: each read moves a button one flip along what its events said since the last read.
#include <algorithm>
#include <cstring>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"

static bool padVibration = false;                  // recorded; nothing in the game rumbles

struct OpenPad {
    SDL_JoystickID id;                             // instance id, as events name it
    SDL_GameController* controller;                // null for a joystick without the XInput layout
    SDL_Joystick* joystick;
    uint8_t reported[16];                          // each XInput button as the last read gave it
    int flips[16];                                 // its changes since, not yet reported
};
static std::vector<OpenPad> openPads;              // in order of arrival

// Entry k is the controller button behind XInput's button bit k; bits 10 and 11 have no button.
static const SDL_GameControllerButton buttonBits[16] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
};

// Recorded only.
void PlatformSetPadVibration(bool enabled) { padVibration = enabled; }

// Opens a pad SDL has listed, as a controller when SDL knows its layout; once per pad.
static void OpenPadDevice(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const OpenPad& pad : openPads)
        if (pad.id == id) return;
    OpenPad pad = {};
    if (SDL_IsGameController(deviceIndex)) pad.controller = SDL_GameControllerOpen(deviceIndex);
    pad.joystick = pad.controller != nullptr ? SDL_GameControllerGetJoystick(pad.controller)
                                             : SDL_JoystickOpen(deviceIndex);
    if (pad.joystick == nullptr) return;
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    openPads.push_back(pad);
}

// Closes it the way it was opened.
static void ClosePad(const OpenPad& pad) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
    else SDL_JoystickClose(pad.joystick);
}

// Opens every pad plugged in at the start; later ones arrive as events.
void StartPads() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // pads keep reading unfocused
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) OpenPadDevice(index);
}

// Closes every pad and the controller subsystem.
void EndPads() {
    for (const OpenPad& pad : openPads) ClosePad(pad);
    openPads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The XInput bit of a controller button, -1 for one that XInput lacks.
static int BitOfButton(int button) {
    for (int bit = 0; bit < 16; ++bit)
        if (buttonBits[bit] != SDL_CONTROLLER_BUTTON_INVALID && buttonBits[bit] == button) return bit;
    return -1;
}

// Pads plugged in and out, and their buttons' changes for the next read.
void HandlePadEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYDEVICEADDED: OpenPadDevice(event.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED:
        for (auto pad = openPads.begin(); pad != openPads.end(); ++pad) {
            if (pad->id != event.jdevice.which) continue;
            ClosePad(*pad);
            openPads.erase(pad);
            break;
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        int bit = BitOfButton(event.cbutton.button);
        if (bit < 0) break;
        for (OpenPad& pad : openPads)
            if (pad.id == event.cbutton.which) ++pad.flips[bit];
        break;
    }
    default: break;
    }
}

// The pad that number n (from 1) names: the first four controllers, then the rest in order
// of arrival. Rebuilt on every call since pads come and go between frames.
static OpenPad* RegisteredPad(int padNumber, bool* xinputLayout) {
    constexpr int controllerLimit = 4;
    int position = 0;
    int controllersSeen = 0;
    for (OpenPad& pad : openPads) {
        if (pad.controller == nullptr || controllersSeen == controllerLimit) continue;
        ++controllersSeen;
        if (++position == padNumber) { *xinputLayout = true; return &pad; }
    }
    controllersSeen = 0;
    for (OpenPad& pad : openPads) {
        if (pad.controller != nullptr && controllersSeen++ < controllerLimit) continue;
        if (++position == padNumber) { *xinputLayout = false; return &pad; }
    }
    return nullptr;
}

// At most 16, as the pad numbering allows.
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
    std::memset(record, 0, sizeof *record);
    bool xinputLayout = false;
    OpenPad* pad = RegisteredPad(padNumber, &xinputLayout);
    if (pad == nullptr || !xinputLayout || !SDL_GameControllerGetAttached(pad->controller)) return -1;
    SDL_GameController* controller = pad->controller;
    for (int bit = 0; bit < 16; ++bit) {
        if (buttonBits[bit] == SDL_CONTROLLER_BUTTON_INVALID) continue;
        bool present = SDL_GameControllerGetButton(controller, buttonBits[bit]) != 0;
        record->buttons[bit] = ReportNextFlip(&pad->reported[bit], &pad->flips[bit], present);
    }
    record->leftTrigger = Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    record->rightTrigger = Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    record->thumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    record->thumbLY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    record->thumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    record->thumbRY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return 0;
}
