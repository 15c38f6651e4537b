// SPDX-License-Identifier: Zlib
// pad_record.h - one pad's state as the kit reports it and the framework keeps it (PadState).
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct PadRecord {                                         // XInput gamepad layout, 26 bytes
    uint8_t buttons[16];                                   // entry k = bit k of the XInput button word
    uint8_t leftTrigger;                                   // 0..255
    uint8_t rightTrigger;
    int16_t thumbLX;                                       // -32768..32767, y positive up
    int16_t thumbLY;
    int16_t thumbRX;
    int16_t thumbRY;
};
#pragma pack(pop)
static_assert(sizeof(PadRecord) == 26, "pad record is 26 packed bytes");
