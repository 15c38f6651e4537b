// SPDX-License-Identifier: Zlib
// platform/sound/decode.cpp - decodes a sound file whole into 16-bit samples (MP3 through mpg123, WAV
// through SDL) and converts them to the mixer's format. Touches no mixer state and takes no mixer
// lock, so it runs on the preparation threads while the mixer plays.
#include <mpg123.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include "platform/platform.h"
#include "platform/internal.h"

static bool EndsWith(const std::string& path, const char* suffix) {
    size_t length = std::strlen(suffix);
    if (path.size() < length) return false;
    for (size_t k = 0; k < length; ++k)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - length + k])) != suffix[k]) return false;
    return true;
}

bool IsPreparableSound(const std::string& path) { return EndsWith(path, ".mp3") || EndsWith(path, ".wav"); }

// The whole MP3 as signed 16-bit samples at the file's own rate and channel count.
static bool DecodeMp3(const std::string& path, PreparedSound* out) {
    int error = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (decoder == nullptr) {
        out->failure = mpg123_plain_strerror(error);
        return false;
    }
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t k = 0; k < rateCount; ++k)
        mpg123_format(decoder, rates[k], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0, encoding = 0;
    bool ok = mpg123_open(decoder, path.c_str()) == MPG123_OK &&
              mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK;
    if (!ok) out->failure = mpg123_strerror(decoder);
    Uint8* samples = nullptr;
    size_t length = 0, capacity = 0;
    while (ok) {
        constexpr size_t firstCapacity = 1 << 20;
        if (capacity - length < 65536) {
            size_t grown = std::max(firstCapacity, capacity * 2);
            Uint8* bigger = static_cast<Uint8*>(SDL_realloc(samples, grown));
            if (bigger == nullptr) { ok = false; break; }
            samples = bigger;
            capacity = grown;
        }
        size_t done = 0;
        int result = mpg123_read(decoder, samples + length, capacity - length, &done);
        length += done;
        if (result == MPG123_DONE) break;
        if (result == MPG123_NEW_FORMAT) {      // only the first frame may set the format
            long newRate = 0;
            int newChannels = 0, newEncoding = 0;
            mpg123_getformat(decoder, &newRate, &newChannels, &newEncoding);
            ok = newRate == rate && newChannels == channels;
            if (!ok) out->failure = "the format changes midway";
        } else if (result != MPG123_OK) {
            ok = false;
            out->failure = mpg123_strerror(decoder);
        }
    }
    mpg123_close(decoder);
    mpg123_delete(decoder);
    if (!ok || length == 0) {
        SDL_free(samples);
        if (out->failure.empty()) out->failure = "no sound in it";
        return false;
    }
    *out = {samples, static_cast<Uint32>(length), static_cast<int>(rate), AUDIO_S16SYS, channels, ""};
    return true;
}

bool DecodeSoundFile(const std::string& path, PreparedSound* out) {
    *out = {nullptr, 0, 0, 0, 0, ""};
    if (EndsWith(path, ".mp3")) return DecodeMp3(path, out);
    if (!EndsWith(path, ".wav")) {
        out->failure = "not an MP3 or WAV file";
        return false;
    }
    SDL_AudioSpec spec;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &spec, &samples, &length) == nullptr) {
        out->failure = SDL_GetError();
        return false;
    }
    // The mixer frees a chunk's samples with SDL_free; SDL_LoadWAV's buffer is such a one.
    *out = {samples, length, spec.freq, spec.format, spec.channels, ""};
    if (length == 0) out->failure = "no sound in it";
    return length > 0;
}

bool ConvertSound(PreparedSound* sound, int frequency, Uint16 format, int channels) {
    if (sound->frequency == frequency && sound->format == format && sound->channels == channels) return true;
    SDL_AudioStream* stream = SDL_NewAudioStream(sound->format, static_cast<Uint8>(sound->channels), sound->frequency,
                                                 format, static_cast<Uint8>(channels), frequency);
    bool ok = stream != nullptr && SDL_AudioStreamPut(stream, sound->samples, static_cast<int>(sound->length)) == 0 &&
              SDL_AudioStreamFlush(stream) == 0;
    int available = ok ? SDL_AudioStreamAvailable(stream) : 0;
    Uint8* converted = available > 0 ? static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(available))) : nullptr;
    ok = converted != nullptr && SDL_AudioStreamGet(stream, converted, available) == available;
    if (stream != nullptr) SDL_FreeAudioStream(stream);
    SDL_free(sound->samples);
    if (!ok) {
        SDL_free(converted);
        *sound = {nullptr, 0, 0, 0, 0, std::string("cannot convert it: ") + SDL_GetError()};
        return false;
    }
    *sound = {converted, static_cast<Uint32>(available), frequency, format, channels, ""};
    return true;
}
