// SPDX-License-Identifier: Zlib
// input.cpp - the once-a-frame input snapshot: all 256 keys with last frame's beside them for
// edge detection, the mouse buttons, and up to four pads with last frame's states. A standard
// controller's face buttons and Back stand for the game's keys, so the scenes ask only for keys.
#include <algorithm>
#include <cstring>
#include <iterator>
#include "framework/framework.h"
#include "platform/platform.h"

uint8_t currentKeys[256] = {};
uint8_t previousKeys[256] = {};
int32_t mouseButtons = 0;
PadState currentPads[4] = {};
PadState previousPads[4] = {};

// XInput button bits and the keys they stand for: A for Z and Space, B for T, X for R, Y for S,
// Back for Escape.
static const struct PadKey {
    int bit;                                    // entry of PadState::buttons
    KeyCode key;
} padKeys[] = {{12, KeyZ}, {12, KeySpace}, {13, KeyT}, {14, KeyR}, {15, KeyS}, {5, KeyEscape}};
static bool padButtonArmed[4][16];              // may act: not held since the window lost the focus

// Puts the pads' key buttons into the keys. A button held while the focus was elsewhere acts
// only once it has been let go with the focus back, as a key does.
static void AddPadKeys(int padCount) {
    bool focused = PlatformHasInputFocus();
    for (int slot = 0; slot < padCount; ++slot) {
        for (const PadKey& padKey : padKeys) {
            bool down = currentPads[slot].buttons[padKey.bit] != 0;
            bool& armed = padButtonArmed[slot][padKey.bit];
            if (!focused) armed = false;
            else if (!down) armed = true;
            else if (armed) currentKeys[padKey.key] = 1;
        }
    }
}

// Samples every device once; everything the frame asks about input is answered from this.
void TakeInputSnapshot() {
    constexpr int padSlots = 4;
    std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
    PlatformGetAllKeys(currentKeys);
    mouseButtons = PlatformGetMouseButtons();
    // Pads past the fourth have no slot; the count is asked again before every slot.
    int slot = 0;
    for (; slot < padSlots && slot < PlatformGetPadCount(); ++slot) {
        previousPads[slot] = currentPads[slot];
        PlatformGetPadState(slot + 1, &currentPads[slot]);
    }
    AddPadKeys(slot);
}

// True only in the first snapshot that sees the key down after one that saw it up.
bool IsKeyTriggered(KeyCode key) {
    return currentKeys[key] != 0 && previousKeys[key] == 0;
}

void ClearPadStates() {
    std::memset(currentPads, 0, sizeof currentPads);
    std::memset(previousPads, 0, sizeof previousPads);
    for (auto& slot : padButtonArmed) std::fill(std::begin(slot), std::end(slot), true);
}
