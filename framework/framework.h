// SPDX-License-Identifier: Zlib
// framework.h - brisk2D's application shell and asset caches.
//
// The game sees only this header. It names every asset by path in every call; the caches load
// an image, font or sound on first use and keep it until the process ends. A failed load is
// cached as -1 and draws or plays nothing (and is tried again on the next use).
//
//   Shell:    InitializeFramework, RunMainLoop (60 frames a second), ShutdownFramework.
//   Input:    one snapshot a frame; IsKeyTriggered answers "went down this frame". A standard
//             controller's A, B, X, Y and Back go down as the keys they stand for.
//   Drawing:  DrawTexture, DrawTextureEx, DrawText into the 1920x1080 back buffer.
//   Sound:    PlaySound (looping, from the start), StopSound.
//   Extras:   F9 screen capture into capture/, the playing-effects list.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>
#include "platform/pad_record.h"          // PadState
#include "platform/picture.h"             // the picture's size, for the game's screen

// ---- shared types ----------------------------------------------------------------------------
struct Vector2 {
    float x;                                    // screen pixels, origin top-left, y down
    float y;
};
struct SpriteRect {
    int32_t left;                               // source pixels; right/bottom exclusive
    int32_t top;
    int32_t right;
    int32_t bottom;
};
using Color = uint32_t;                         // 0xAARRGGBB
using AssetPath = std::string;                  // relative to the working directory, byte-exact key
using ResourceHandle = int32_t;                 // -1: none or failed
using KeyCode = int32_t;                        // DirectInput keyboard codes, 0..255

constexpr KeyCode KeyEscape = 1;
constexpr KeyCode KeyR = 19;
constexpr KeyCode KeyT = 20;
constexpr KeyCode KeyS = 31;
constexpr KeyCode KeyZ = 44;
constexpr KeyCode KeySpace = 57;
constexpr KeyCode KeyF9 = 67;

// ---- application shell -----------------------------------------------------------------------
extern void (*FrameCallback)();                 // the game's per-frame function
extern int32_t frameCount;                      // frames begun in the current pacing period
extern int32_t periodStartTime;                 // clock reading at the period's first frame
extern bool frameworkStartFailed;               // the kit did not start; the exit code says so
extern int32_t (*FrameClock)();                 // the loop's clock; the kit's millisecond clock
extern void (*FrameWait)(int milliseconds);     // the loop's wait; the kit's wait
void InitializeFramework();
void RunMainLoop();
int32_t ShutdownFramework();
void ReportStartFailure();                      // one line on stderr (and a box on Windows): why the kit did not start

// ---- the game's files ------------------------------------------------------------------------
// What the game tells the kit before InitializeFramework, so the kit needs to know nothing of it.
struct GameFiles {
    std::string dataFolder;                     // how the game's paths name its data: "data" in "data/title.png"
    std::string installedData;                  // the data of an installed program, under its prefix
    AssetPath icon;                             // the window's icon; "" for the desktop's default
    std::vector<AssetPath> prepareAhead;        // decoded by workers from the start, before first use
};
void SetGameFiles(const GameFiles& files);      // recorded; InitializeFramework passes it on

// ---- input -----------------------------------------------------------------------------------
using PadState = PadRecord;                     // the kit's own record: buttons, triggers, thumbs

extern uint8_t currentKeys[256];                // keys down at this frame's snapshot, pads' key buttons included
extern uint8_t previousKeys[256];
extern int32_t mouseButtons;
extern PadState currentPads[4];
extern PadState previousPads[4];
void TakeInputSnapshot();
bool IsKeyTriggered(KeyCode key);
void ClearPadStates();

// ---- screen capture --------------------------------------------------------------------------
void CaptureScreen();
struct DateTime;                                // platform.h
extern int (*captureDateTimeQuery)(DateTime* out); // the clock CaptureScreen names files by
std::string CaptureFileName(const DateTime& when); // "capture\" + ymd + "_" + hms + ".bmp", unpadded

// ---- effects ---------------------------------------------------------------------------------
struct PlayingEffect {
    int32_t handle;                             // the runtime's instance handle
    Vector2 position;                           // where it is drawn, screen pixels
};
extern std::list<PlayingEffect> playingEffects;
void InitializeEffects();
void UpdateEffects();
void ShutdownEffects();
int32_t OpenEffectFile(const char* path);
int64_t GetEffectFileSize(const char* path);
// Effect files (docs/effects.md), cached by path like the images; a failed load is tried again.
extern std::map<AssetPath, ResourceHandle> effectCache;
int32_t PlayEffect(const AssetPath& path, const Vector2& position); // appended to playingEffects; handle or -1
void ForgetEffect(const AssetPath& path);       // the next PlayEffect reads the file afresh
int32_t CountEffectParticles();                 // live particles of every playing effect
// Control of a playing effect by the handle PlayEffect gave. Each is false, and does nothing, once
// the effect has ended (its entry then leaves playingEffects in the next walk).
//
//   int32_t flame = PlayEffect("data/effects/fire.json", {960, 900});
//   MoveEffect(flame, {torch.x, torch.y});      // its entry's position: drawn there from this frame
//   SetEffectScale(flame, 0.5f);                // half the size, half the reach
//   SetEffectTint(flame, 0xC08080FF);           // bluish, three quarters opaque
//   PauseEffect(flame);  ...  ResumeEffect(flame);
//   StopEffect(flame, true);                    // no new flames; it ends when the last one dies
bool StopEffect(int32_t handle, bool letFinish); // letFinish false: gone at once; a looping effect ends either way
bool MoveEffect(int32_t handle, const Vector2& position);
bool PauseEffect(int32_t handle);               // held still, still drawn
bool ResumeEffect(int32_t handle);
bool SetEffectScale(int32_t handle, float scale); // sizes and distances from its position; 1 as made
bool SetEffectTint(int32_t handle, Color tint); // multiplies its colours and opacity; 0xFFFFFFFF as made

// ---- textures --------------------------------------------------------------------------------
extern std::map<AssetPath, ResourceHandle> textureCache;
void DrawTextureEx(const AssetPath& path, const Vector2& position, Color color, const SpriteRect& source,
                   const Vector2& anchor, const Vector2& scale, float rotation);
void DrawTexture(const AssetPath& path, const Vector2& position);
ResourceHandle FindTexture(const AssetPath& path);
void LoadTexture(const AssetPath& path);
void ClearTextureCache();

// ---- draw recording --------------------------------------------------------------------------
// Tests read what the game drew, call by call, through DrawRecorder. It is null unless a test
// sets it, and then every DrawTexture, DrawTextureEx and DrawText reports itself before drawing.
// A DrawTexture is reported once, as itself, not as the region draw it makes.
enum DrawCallKind : int32_t {
    TextureDraw,                                // DrawTexture: name and position
    TextureExDraw,                              // DrawTextureEx: every field but textSize
    TextDraw,                                   // DrawText: textSize, name (the text), position, color
};
struct DrawCall {
    DrawCallKind kind;
    const std::string* name;                    // image path or text, valid during the report only
    Vector2 position;
    Color color;                                // 0xFFFFFFFF for DrawTexture
    SpriteRect source;                          // {0, 0, 0, 0} unless TextureExDraw
    Vector2 anchor;                             // (0, 0) unless TextureExDraw
    Vector2 scale;                              // (1, 1) unless TextureExDraw
    float rotation;                             // 0 unless TextureExDraw
    int32_t textSize;                           // 0 unless TextDraw
};
extern void (*DrawRecorder)(const DrawCall& call);

// ---- fonts -----------------------------------------------------------------------------------
extern std::map<int32_t, ResourceHandle> fontCache;
void DrawText(int32_t size, const std::string& text, const Vector2& position, Color color);
ResourceHandle FindFont(int32_t size);
void LoadFont(int32_t size);
void ClearFontCache();

// ---- sounds ----------------------------------------------------------------------------------
extern std::map<AssetPath, ResourceHandle> soundCache;
void PlaySound(const AssetPath& path);
void StopSound(const AssetPath& path);
void LoadSound(const AssetPath& path);
ResourceHandle FindSound(const AssetPath& path);
void ClearSoundCache();
