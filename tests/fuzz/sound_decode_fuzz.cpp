// SPDX-License-Identifier: Zlib
// sound_decode_fuzz.cpp - arbitrary bytes through the sound loaders' decode and conversion (the
// same functions a load uses), as an MP3 and as a WAV, then into the mixer's usual format.
// Whatever a user drops into data/ must be refused or decoded within the cap, never crash,
// overrun or allocate without bound.
#include <cstddef>
#include <cstdint>
#include "platform/internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int mixerFrequency = 44100, mixerChannels = 2;
    static const std::atomic<bool> neverStop{false};
    for (bool mp3 : {true, false}) {
        PreparedSound sound;
        if (!DecodeSoundBytes(data, size, mp3, &sound, neverStop)) {
            if (sound.samples != nullptr || sound.failure.empty()) __builtin_trap();
            continue;
        }
        if (sound.length == 0 || sound.length > soundDecodedLimit || sound.channels <= 0) __builtin_trap();
        if (!ConvertSound(&sound, mixerFrequency, AUDIO_S16SYS, mixerChannels, neverStop)) {
            if (sound.samples != nullptr || sound.failure.empty()) __builtin_trap();
            continue;
        }
        // Whole frames of the mixer's format, within the cap.
        if (sound.length % (2 * mixerChannels) != 0 || sound.length > soundDecodedLimit) __builtin_trap();
        SDL_free(sound.samples);
    }
    return 0;
}
