// SPDX-License-Identifier: Zlib
// platform/sound/mixer.cpp - sound handles over SDL2_mixer: each sound is decoded whole into memory and owns
// its buffers (three for every sound of the game) as mixer channels, taken in turn by its plays.
//
// When no audio device can be opened the mixer runs on SDL's dummy output: nothing is heard, but
// loading, channels and playing state behave as usual, so the game runs the same, silently.
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "platform/platform.h"
#include "platform/internal.h"
#include "platform/probes.h"
#include "platform/system.h"

struct SoundRecord {
    Mix_Chunk* chunk;                           // owned
    int firstChannel;                           // its channels are firstChannel .. + bufferCount - 1
    int bufferCount;
    int nextBuffer;                             // the buffer the next play takes
};

static std::map<int, SoundRecord> sounds;       // handle -> sound
static bool audioOpen = false;
static int audioBytesPerMillisecond = 0;
static int channelsInUse = 0;                   // channels handed to sounds so far
static int nextSoundHandle = 1;
static int soundLoadAttempts = 0;
static std::atomic<int> bytesMixed[256];        // per channel, since its last start (for tests)
bool platformCountsMixedBytes = false;

static bool OpenMixer() {
    constexpr int mixRate = 44100, mixChannels = 2, mixChunkSamples = 1024;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(mixRate, MIX_DEFAULT_FORMAT, mixChannels, mixChunkSamples) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// Opens the default audio device, or SDL's dummy output when there is none; then one line says
// why nothing will be heard.
void StartAudio() {
    if (audioOpen) return;
    SystemSilenceSoundLibraries();
    Mix_Init(MIX_INIT_MP3);
    audioOpen = OpenMixer();
    if (!audioOpen) {
        std::string why = SDL_GetError();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        audioOpen = OpenMixer();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (audioOpen)
            PlatformReport("no audio device (%s); playing silently", why.c_str());
    }
    if (!audioOpen) return;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    audioBytesPerMillisecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) / 1000;
    PublishMixerFormat(frequency, format, channels);
    Mix_AllocateChannels(0);
    channelsInUse = 0;
}

void EndAudio() {
    PlatformReleaseAllSounds();
    if (audioOpen) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mix_Quit();
    audioOpen = false;
}

static SoundRecord* FindSoundRecord(int sound) {
    if (!audioOpen) return nullptr;
    auto found = sounds.find(sound);
    return found == sounds.end() ? nullptr : &found->second;
}

// The decoded sound: prepared already when it is one the game named (the chunk then takes
// over the prepared samples), else decoded by the mixer here. Null, with why, when it cannot be.
static Mix_Chunk* LoadChunk(const std::string& resolved, const FileStamp& stamp, std::string* why) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    PreparedSound prepared;
    PreparedResult result = TakePreparedSound(resolved, stamp, &prepared, frequency, format, channels);
    if (result == PreparedResult::NotPrepared && !IsPreparableSound(resolved)) {
        // Formats our decoder does not know (OGG, FLAC, ...) are the mixer's, read from bytes we
        // took from a regular file: the mixer's own open would block on a FIFO.
        std::vector<Uint8> bytes;
        if (!ReadRegularFile(resolved, soundFileLimit, &bytes, why)) return nullptr;
        CountMade("decoded sound", resolved);
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (chunk == nullptr) *why = Mix_GetError();
        return chunk;
    }
    if (result == PreparedResult::NotPrepared) {
        bool ready = DecodeAwayFromFrame([&] {
            return DecodeSoundFile(resolved, &prepared, decodesStopping) &&
                   ConvertSound(&prepared, frequency, format, channels, decodesStopping);
        });
        result = ready ? PreparedResult::Ready : PreparedResult::Failed;
    }
    if (result != PreparedResult::Ready) {
        *why = prepared.failure;                // our decoder's word is final for MP3 and WAV
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(prepared.samples, prepared.length);
    if (chunk == nullptr) {
        *why = Mix_GetError();
        SDL_free(prepared.samples);
        return nullptr;
    }
    chunk->allocated = 1;                       // freed with the chunk
    return chunk;
}

// Loads and decodes the whole file (WAV, MP3, OGG, ...) and gives it bufferCount channels (at least one).
int PlatformLoadSound(const char* path, int bufferCount, int) {
    ++soundLoadAttempts;
    if (!platformRunning || !audioOpen || path == nullptr) return -1;
    constexpr int channelLimit = 256, bufferLimit = 16;
    int buffers = std::clamp(bufferCount, 1, bufferLimit);
    if (channelsInUse + buffers > channelLimit) return -1;
    std::string resolved = PlatformResolvePath(path);
    FileStamp stamp;
    if (IsKnownBadFile(resolved, &stamp)) return -1;    // failed before, unchanged since
    std::string why;
    Mix_Chunk* chunk = LoadChunk(resolved, stamp, &why);
    if (chunk == nullptr) {
        RememberBadFile(resolved, stamp, why);
        return -1;
    }
    int first = channelsInUse;
    channelsInUse += buffers;
    Mix_AllocateChannels(channelsInUse);
    int handle = nextSoundHandle++;
    sounds[handle] = {chunk, first, buffers, 0};
    CountMade("sound", resolved);
    return handle;
}

// Counts what the mixer feeds through a channel, so tests can see where a copy is.
static void CountMixedBytes(int channel, void*, int length, void*) {
    bytesMixed[channel] += length;
}

// Starts the sound on its next buffer, from the beginning; a busy buffer is restarted. Play type 3
// loops until stopped, 1 plays once, 0 plays once and waits for the end. The mixer cannot resume a
// halted chunk midway, so every play starts from the beginning whatever the from-start flag says.
int PlatformPlaySound(int sound, int playType, int) {
    SoundRecord* record = FindSoundRecord(sound);
    if (record == nullptr) return -1;
    int channel = record->firstChannel + record->nextBuffer;
    record->nextBuffer = (record->nextBuffer + 1) % record->bufferCount;
    constexpr int loopPlayType = 3, waitPlayType = 0;
    Mix_HaltChannel(channel);                   // also drops the channel's counting effect
    bytesMixed[channel] = 0;
    int started = Mix_PlayChannel(channel, record->chunk, playType == loopPlayType ? -1 : 0);
    if (started == channel && platformCountsMixedBytes) Mix_RegisterEffect(channel, CountMixedBytes, nullptr, nullptr);
    if (started != channel) return -1;
    constexpr Uint32 pollMilliseconds = 5;
    if (playType == waitPlayType)
        while (Mix_Playing(channel) != 0) SDL_Delay(pollMilliseconds);
    return 0;
}

int PlatformStopSound(int sound) {
    const SoundRecord* record = FindSoundRecord(sound);
    if (record == nullptr) return -1;
    for (int buffer = 0; buffer < record->bufferCount; ++buffer) Mix_HaltChannel(record->firstChannel + buffer);
    return 0;
}

int PlatformSoundPlayingCount(int sound) {
    const SoundRecord* record = FindSoundRecord(sound);
    if (record == nullptr) return 0;
    int playing = 0;
    for (int buffer = 0; buffer < record->bufferCount; ++buffer) playing += Mix_Playing(record->firstChannel + buffer) != 0;
    return playing;
}

int PlatformSoundBufferPosition(int sound, int buffer) {
    const SoundRecord* record = FindSoundRecord(sound);
    if (record == nullptr || buffer < 0 || buffer >= record->bufferCount) return -1;
    int channel = record->firstChannel + buffer;
    if (Mix_Playing(channel) == 0 || audioBytesPerMillisecond == 0) return -1;
    return bytesMixed[channel] / audioBytesPerMillisecond;
}

int PlatformSoundLoadAttempts() { return soundLoadAttempts; }

void PlatformReleaseAllSounds() {
    if (audioOpen) Mix_HaltChannel(-1);
    for (auto& [handle, record] : sounds) Mix_FreeChunk(record.chunk);
    sounds.clear();
    if (audioOpen) Mix_AllocateChannels(0);
    channelsInUse = 0;
}
