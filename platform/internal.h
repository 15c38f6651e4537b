// SPDX-License-Identifier: Zlib
// internal.h - state shared by the platform layer's own source files. Not for the framework.
#pragma once
#include <SDL.h>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include "platform/limits.h"
#include "platform/picture.h"

extern SDL_Window* platformWindow;      // null until PlatformStart succeeds
extern SDL_Renderer* platformRenderer;  // draws into backBuffer between presents
extern SDL_Texture* backBuffer;         // the 1920x1080 draw target
extern bool platformRunning;            // between a successful start and the end
extern bool windowClosing;              // the window was closed; the program is to end
// SDL keeps its hints in a list of its own without a lock. Held around every SDL call that adds to
// it (SDL_SetHint, and the start's SDL set-up, whose subsystems register their hints) and around the
// SDL calls a preparation worker makes that read it (the WAV reader, the audio converter's set-up).
// The start takes it before the workers exist, so it never waits for them; a worker that needs it
// meanwhile waits for the end of the start.
extern std::mutex sdlHintLock;

// screen/present.cpp: the back buffer and the one place a presented picture is shown.
bool ReadyBackBuffer();                 // for the renderer just made; false when it cannot have one
void ForgetBackBuffer();                // before the renderer goes
void ShowBlackWindowImage();            // software renderer in the window's own image: a black window while the start goes on
SDL_Renderer* CreateRendererFor(int index); // SDL's renderer of that index for platformWindow; null on failure
// screen/scale.cpp: the 1920x1080 picture into an image of another size, on the CPU.
SDL_Rect PictureRectIn(int outputWidth, int outputHeight); // as large as fits, centred
void ScalePictureInto(SDL_Surface* picture, SDL_Surface* output, bool linear); // same pixel format; bars black
SDL_Surface* SoftwareBackBufferSurface(); // screen/present.cpp: the back buffer's pixels when the CPU may draw into them, else null

// Hooks between the platform's own files, called by PlatformStart / PlatformEnd.
void StartAudio();                      // sound/mixer.cpp: opens a device, or the silent dummy output
void EndAudio();
void StartFonts();                      // text/fonts.cpp: opens the fallback face ahead
void EndFonts();                        // waits for it; fonts stay until released
void StartInputDevices();               // input/keys.cpp: keys held at start, the key watch, pads
void EndInputDevices();
void HandleDeviceEvent(const SDL_Event& event); // input/keys.cpp: mouse buttons, then pads
bool EndKeyPressed();                   // input/keys.cpp: the end key went down since the start
bool EndKeyWatched();                   // an end key was set
void StartPads();                       // input/pads.cpp: opens the pads plugged in
void EndPads();
void HandlePadEvent(const SDL_Event& event); // input/pads.cpp: arrivals, removals, button edges
// input/keys.cpp: the state a key or button reports now: one flip further along its unreported
// changes when it has any, else its present state. Keeps at most one whole tap waiting.
uint8_t ReportNextFlip(uint8_t* reported, int* flips, bool present);
void SetWindowIconFromFile();           // screen/window_icon.cpp: the icon the game named, if any
void ToolSeesEvent(const SDL_Event& event); // screen/tool_window.cpp: a tool's hooks (platform/tool_window.h)
void ToolDrawsOverlay();

// Drawing settings held between draws (images/textures.cpp); image and text draws both apply them.
struct DrawSettings {
    int drawMode;                       // 1 bilinear, 0 nearest
    int blendMode;                      // 1 alpha blending, 0 none
    int blendParameter;                 // opacity 0..255
    int tintRed;                        // per-channel brightness 0..255
    int tintGreen;
    int tintBlue;
};
extern DrawSettings drawSettings;
SDL_Texture* TextureOfImage(int image);  // images/textures.cpp: null for no live image
// Puts the settings on a texture about to be drawn; red/green/blue are its own colour (before tint);
// oneToOne: its texels land unscaled and unturned on whole pixels.
void ApplyDrawSettings(SDL_Texture* texture, Uint8 red, Uint8 green, Uint8 blue, bool transparent, bool oneToOne);


// An image decoded and made ready for its texture (images/decode.cpp): ARGB8888, keyed and bled.
struct PreparedImage {
    SDL_Surface* pixels;                // owned by whoever holds the record; null when it failed
    bool opaque;                        // every texel fully opaque
    SDL_Rect visible;                   // texels with any alpha, plus a one-texel margin
    std::string failure;                // why not, when pixels is null: one line, no file name
};
// images/stated_size.cpp: the sides an image's header states (format as SDL_image names it),
// false when it states none; and the cap, checked without overflow.
bool StatedImageSize(SDL_RWops* source, const char* format, int64_t* width, int64_t* height);
bool WithinPixelLimit(int64_t width, int64_t height);
// The decoders below are pure: bytes in, pixels or samples out. They call nothing of the window or
// input; each gives up at its next row or piece once stop is set (the kit passes decodesStopping).
bool PrepareImage(SDL_RWops* source, PreparedImage* out, const std::atomic<bool>& stop); // closes the source; false if unusable
bool PrepareImageFile(const std::string& path, PreparedImage* out, const std::atomic<bool>& stop);
// A PNG decoded straight into a new ARGB8888 surface (libpng says nothing on stderr); null with
// *failure set when unusable. hasAlpha: the file has an alpha channel or a transparency chunk.
SDL_Surface* DecodePng(SDL_RWops* source, bool* hasAlpha, std::string* failure, const std::atomic<bool>& stop);

// A sound decoded whole (sound/decode.cpp): MP3 and WAV files only.
struct PreparedSound {
    Uint8* samples;                     // SDL_malloc'ed, owned by whoever holds the record
    Uint32 length;                      // bytes
    int frequency;
    Uint16 format;
    int channels;
    std::string failure;                // why not, when samples is null: one line, no file name
};
bool IsPreparableSound(const std::string& path);
bool DecodeSoundFile(const std::string& path, PreparedSound* out, const std::atomic<bool>& stop);
bool DecodeSoundBytes(const Uint8* data, size_t size, bool namedMp3, PreparedSound* out,
                      const std::atomic<bool>& stop);  // a RIFF WAVE is a WAV
// sound/wav_bounds.cpp: false, with why, when a WAV's chunks claim more than the file holds or its
// samples would decode past soundDecodedLimit.
bool WavFitsItsFile(const Uint8* data, size_t size, std::string* why);
bool ConvertSound(PreparedSound* sound, int frequency, Uint16 format, int channels,
                  const std::atomic<bool>& stop); // false frees it

// Big blocks touched ahead by the preparation workers, taken by SDL's allocator (ahead/memory.cpp).
void InstallTouchedMemoryAllocator();   // before SDL allocates anything on our behalf
void OfferTouchedBlock(size_t size);    // a worker: one block of this size, every page touched
void ReleaseTouchedBlocks();            // frees the blocks nobody took

// files/load_failures.cpp: the loaders ask before reading a file, and tell when it could not be loaded.
struct FileStamp {
    int error;                          // errno of stat, 0 when the file is there
    int64_t size;
    int64_t modifiedNanoseconds;
};
FileStamp StampFile(const std::string& file);
bool SameStamp(const FileStamp& a, const FileStamp& b);
// Stamps the file; true when it failed before with this same stamp (it would fail again).
bool IsKnownBadFile(const std::string& file, FileStamp* stamp);
// Remembers the failure under the stamp taken before the load; names the file and why on stderr
// the first time (why: the loader's reason, used when the file is there).
void RememberBadFile(const std::string& file, const FileStamp& stamp, const std::string& why);
// The files the game named, prepared on worker threads from the kit's start (ahead/workers.cpp).
// A result carries the stamp its file had when it was read, and is handed out only to a load that
// finds the file with that same stamp: a file changed since is read afresh.
enum class PreparedResult { Ready, Failed, NotPrepared };
void StartPreparation();                // PlatformStart, first thing
void EndPreparation();                  // PlatformEnd and a failed start: stops and frees
void PublishMixerFormat(int frequency, Uint16 format, int channels);
void PublishTextureMemory(bool inProcess); // the renderer keeps texels in SDL's own allocations
void PublishPicturePresented();         // a picture was presented: what the start needed is done
PreparedResult TakePreparedImage(const std::string& resolvedPath, const FileStamp& now, PreparedImage* out);
bool TakeAnyFinishedImage(std::string* resolvedPath, FileStamp* stamp, PreparedImage* out);
bool MakeOneTextureAhead();             // images/textures.cpp: the frame loop's wait makes textures early
PreparedResult TakePreparedSound(const std::string& resolvedPath, const FileStamp& now, PreparedSound* out, int frequency,
                                 Uint16 format, int channels);
// screen/renderer_choice.cpp: the renderers to try, by SDL index, best first; empty with *error set when
// the one forced by SDL_RENDER_DRIVER does not exist. PrepareWindowFor gives the window flags (and
// sets the GL attributes) that the renderer needs so that SDL does not remake the window.
std::vector<int> RendererOrder(std::string* error);
std::string RendererName(int index);
Uint32 PrepareWindowFor(int index);
bool VideoDriverShowsSoftwareImage();   // the window holds its own image (X11, Windows, offscreen)

// files/regular_files.cpp: only regular files are opened, and never with a blocking open. A
// descriptor (close it) or -1 with why; the whole file, refused unread when larger than limit.
int OpenRegularFile(const std::string& path, std::string* why);
bool ReadRegularFile(const std::string& path, size_t limit, std::vector<Uint8>* bytes, std::string* why);
// ahead/workers.cpp: true while the kit ends and waits for its workers, or once the player has
// asked to end; a long decode gives up at its next check, so ending never waits for a big file.
extern std::atomic<bool> decodesStopping;
// Once the player has asked to end (the end key, or the window's close while an end key is set),
// stops every decode as ending the kit does; true then. With pump, reads the window's events
// first (main thread only).
bool StopDecodesIfEnding(bool pump);
// Runs a decode for a load. On the frame loop's thread of a running kit, the decode runs on a
// thread of its own while this one waits reading the window's events for the end, so a big file
// never holds up the end key or the window's close; elsewhere it runs here.
bool DecodeAwayFromFrame(const std::function<bool()>& decode);
// files/files.cpp: the kit's UTF-8 paths as std::filesystem's and back. Plain strings would be
// read and written in Windows' ANSI code page, which cannot spell every user's directory.
std::filesystem::path PathFromUtf8(const std::string& path);
std::string Utf8FromPath(const std::filesystem::path& path);
// files/files.cpp: true for a path under data/ when no data directory was found at start.
bool IsInMissingDataDirectory(const std::string& resolvedPath);

// made.cpp: one more of what (a path, a size) of the kind (probes.h names the kinds); any thread.
void CountMade(const char* kind, const std::string& what);
