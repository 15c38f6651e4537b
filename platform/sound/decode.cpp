// SPDX-License-Identifier: Zlib
// platform/sound/decode.cpp - decodes a sound file whole into 16-bit samples (MP3 through mpg123, WAV
// through SDL) and converts them to the mixer's format, each bounded by soundDecodedLimit before it
// allocates. Touches no mixer state and takes no mixer lock, so it runs on the preparation threads
// while the mixer plays; knows nothing of the window or input, and stops at its next piece once the
// flag it is handed is set.
#include <mpg123.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>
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

// The MP3's bytes as mpg123 reads them, from memory.
struct Mp3Bytes {
    const Uint8* data;
    off_t size, at;
};

static mpg123_ssize_t ReadMp3Bytes(void* handle, void* into, size_t count) {
    Mp3Bytes* bytes = static_cast<Mp3Bytes*>(handle);
    size_t available = std::min(count, static_cast<size_t>(bytes->size - bytes->at));
    std::memcpy(into, bytes->data + bytes->at, available);
    bytes->at += static_cast<off_t>(available);
    return static_cast<mpg123_ssize_t>(available);
}

static off_t SeekMp3Bytes(void* handle, off_t offset, int whence) {
    Mp3Bytes* bytes = static_cast<Mp3Bytes*>(handle);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? bytes->at : bytes->size;
    if (offset < -base || offset > bytes->size - base) return -1;
    bytes->at = base + offset;
    return bytes->at;
}

static std::string TooLong() { return "decodes to more than " + std::to_string(soundDecodedLimit >> 20) + " MiB"; }

// The whole MP3 as signed 16-bit samples at the file's own rate and channel count, at most
// soundDecodedLimit bytes of them; ending the game stops it between two reads.
static bool DecodeMp3(const Uint8* data, size_t size, PreparedSound* out, const std::atomic<bool>& stop) {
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
    Mp3Bytes bytes{data, static_cast<off_t>(size), 0};
    long rate = 0;
    int channels = 0, encoding = 0;
    bool ok = mpg123_replace_reader_handle(decoder, ReadMp3Bytes, SeekMp3Bytes, nullptr) == MPG123_OK &&
              mpg123_open_handle(decoder, &bytes) == MPG123_OK &&
              mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK;
    if (!ok) out->failure = mpg123_strerror(decoder);
    // Sized once from mpg123's estimate where it has one: growing a big buffer copies it.
    constexpr size_t readStep = 65536;
    off_t estimated = ok ? mpg123_length(decoder) : off_t{-1};
    size_t firstCapacity = size_t{1} << 20;
    if (estimated > 0)
        firstCapacity = std::clamp(static_cast<size_t>(estimated) * static_cast<size_t>(channels) * 2 + readStep,
                                   firstCapacity, soundDecodedLimit + readStep);
    Uint8* samples = nullptr;
    size_t length = 0, capacity = 0;
    while (ok) {
        if (stop) {
            ok = false;
            out->failure = "the game is ending";
            break;
        }
        if (capacity - length < readStep) {
            if (capacity >= soundDecodedLimit) {
                ok = false;
                out->failure = TooLong();
                break;
            }
            size_t grown = std::min(std::max(firstCapacity, capacity * 2), soundDecodedLimit + readStep);
            Uint8* bigger = static_cast<Uint8*>(SDL_realloc(samples, grown));
            if (bigger == nullptr) {
                ok = false;
                out->failure = "out of memory";
                break;
            }
            samples = bigger;
            capacity = grown;
        }
        size_t done = 0;
        int result = mpg123_read(decoder, samples + length, std::min(capacity - length, readStep), &done);
        length += done;
        if (length > soundDecodedLimit) {
            ok = false;
            out->failure = TooLong();
        } else if (result == MPG123_DONE) {
            break;
        } else if (result == MPG123_NEW_FORMAT) {      // only the first frame may set the format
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

// A WAV through SDL, once its chunks are known to fit the file and its samples the cap.
static bool DecodeWav(const Uint8* data, size_t size, PreparedSound* out) {
    std::string why;
    if (!WavFitsItsFile(data, size, &why)) {
        out->failure = why;
        return false;
    }
    SDL_AudioSpec spec;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_AudioSpec* loaded = nullptr;
    {
        std::lock_guard<std::mutex> hints(sdlHintLock);     // the reader looks up its hints as it goes
        loaded = SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &spec, &samples, &length);
    }
    if (loaded == nullptr) {
        out->failure = SDL_GetError();
        return false;
    }
    // The mixer frees a chunk's samples with SDL_free; SDL_LoadWAV's buffer is such a one.
    *out = {samples, length, spec.freq, spec.format, spec.channels, ""};
    if (length == 0) out->failure = "no sound in it";
    return length > 0;
}

// A RIFF WAVE file is a WAV whatever its name (the mixer took it so, and files named .mp3 holding
// WAV data are about); anything else is what its name says.
bool DecodeSoundBytes(const Uint8* data, size_t size, bool namedMp3, PreparedSound* out, const std::atomic<bool>& stop) {
    *out = {nullptr, 0, 0, 0, 0, ""};
    if (size == 0) {
        out->failure = "the file is empty";
        return false;
    }
    bool riffWave = size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
    return namedMp3 && !riffWave ? DecodeMp3(data, size, out, stop) : DecodeWav(data, size, out);
}

// Read whole through a descriptor of a regular file: nothing else is opened, nothing blocks.
bool DecodeSoundFile(const std::string& path, PreparedSound* out, const std::atomic<bool>& stop) {
    *out = {nullptr, 0, 0, 0, 0, ""};
    bool mp3 = EndsWith(path, ".mp3");
    if (!mp3 && !EndsWith(path, ".wav")) {
        out->failure = "not an MP3 or WAV file";
        return false;
    }
    std::vector<Uint8> bytes;
    if (!ReadRegularFile(path, soundFileLimit, &bytes, &out->failure)) return false;
    CountMade("decoded sound", path);
    return DecodeSoundBytes(bytes.data(), bytes.size(), mp3, out, stop);
}

// Whole frames only. Fed to SDL's converter a piece at a time, so that ending the game stops a long
// conversion; the converted length is checked against the cap before anything is converted.
bool ConvertSound(PreparedSound* sound, int frequency, Uint16 format, int channels, const std::atomic<bool>& stop) {
    const Uint32 frameBytes = std::max(SDL_AUDIO_BITSIZE(sound->format) / 8 * sound->channels, 1);
    // A WAV may end on part of a frame; played, it would leave a looping sound's channels swapped.
    sound->length -= sound->length % frameBytes;
    if (sound->length == 0) {
        SDL_free(sound->samples);
        *sound = {nullptr, 0, 0, 0, 0, "no sound in it"};
        return false;
    }
    if (sound->frequency == frequency && sound->format == format && sound->channels == channels) return true;
    const Uint32 pieceBytes = (1 << 20) / frameBytes * frameBytes;    // whole frames only
    double frames = static_cast<double>(sound->length) / frameBytes;
    double converted = frames * frequency / std::max(sound->frequency, 1) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    std::string why;
    if (converted > static_cast<double>(soundDecodedLimit)) why = TooLong() + " in the mixer's format";
    SDL_AudioStream* stream = nullptr;
    if (why.empty()) {
        std::lock_guard<std::mutex> hints(sdlHintLock);     // the converter's set-up reads hints
        stream = SDL_NewAudioStream(sound->format, static_cast<Uint8>(sound->channels), sound->frequency, format,
                                    static_cast<Uint8>(channels), frequency);
    }
    bool ok = stream != nullptr;
    for (Uint32 at = 0; ok && at < sound->length; at += pieceBytes) {
        int piece = static_cast<int>(std::min(pieceBytes, sound->length - at));
        ok = !stop && SDL_AudioStreamPut(stream, sound->samples + at, piece) == 0;
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    int available = ok ? SDL_AudioStreamAvailable(stream) : 0;
    Uint8* output = available > 0 ? static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(available))) : nullptr;
    ok = output != nullptr && SDL_AudioStreamGet(stream, output, available) == available;
    if (why.empty() && !ok) why = stop ? "the game is ending" : std::string("cannot convert it: ") + SDL_GetError();
    if (stream != nullptr) SDL_FreeAudioStream(stream);
    SDL_free(sound->samples);
    if (!ok) {
        SDL_free(output);
        *sound = {nullptr, 0, 0, 0, 0, why};
        return false;
    }
    *sound = {output, static_cast<Uint32>(available), frequency, format, channels, ""};
    return true;
}
