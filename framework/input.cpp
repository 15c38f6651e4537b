// SPDX-License-Identifier: Zlib
// input.cpp - the once-a-frame input snapshot: all 256 keys with last frame's beside them for
// edge detection, the mouse buttons, and up to four pads with last frame's states.
#include <cstring>
#include "framework/framework.h"
#include "platform/platform.h"

uint8_t currentKeys[256] = {};
uint8_t previousKeys[256] = {};
int32_t mouseButtons = 0;
PadState currentPads[4] = {};
PadState previousPads[4] = {};

static_assert(sizeof(PadState) == sizeof(PadRecord), "the kit's pad record is copied byte for byte");

// Samples every device once; everything the frame asks about input is answered from this.
void TakeInputSnapshot() {
    constexpr int padSlots = 4;
    std::memcpy(previousKeys, currentKeys, sizeof currentKeys);
    PlatformGetAllKeys(currentKeys);
    mouseButtons = PlatformGetMouseButtons();
    // Pads past the fourth have no slot; the count is asked again before every slot.
    for (int slot = 0; slot < padSlots && slot < PlatformGetPadCount(); ++slot) {
        std::memcpy(&previousPads[slot], &currentPads[slot], sizeof(PadState));
        PadRecord record;
        PlatformGetPadState(slot + 1, &record);
        std::memcpy(&currentPads[slot], &record, sizeof(PadState));
    }
}

// True only in the first snapshot that sees the key down after one that saw it up.
bool IsKeyTriggered(KeyCode key) {
    return currentKeys[key] != 0 && previousKeys[key] == 0;
}

void ClearPadStates() {
    std::memset(currentPads, 0, sizeof currentPads);
    std::memset(previousPads, 0, sizeof previousPads);
}
