// internal.h - state shared by the platform layer's own source files. Not for the framework.
#pragma once
#include <SDL.h>

constexpr int backBufferWidth = 1920;
constexpr int backBufferHeight = 1080;

extern SDL_Window* platformWindow;      // null until PlatformStart succeeds
extern SDL_Renderer* platformRenderer;  // draws into backBuffer between presents
extern SDL_Texture* backBuffer;         // the 1920x1080 draw target
extern bool platformRunning;            // between a successful start and the end

// Hooks between the platform's own files, called by PlatformStart / PlatformEnd.
void StartAudio();                      // sounds.cpp: opens a device, or the silent dummy output
void EndAudio();
void StartInputDevices();               // devices.cpp: game controllers
void EndInputDevices();
void HandleDeviceEvent(const SDL_Event& event); // devices.cpp: controller arrivals and removals
void SetWindowIconFromData();           // window_icon.cpp: the ball as the window's icon

// Drawing settings held between draws (images.cpp); image and text draws both apply them.
struct DrawSettings {
    int drawMode;                       // 1 bilinear, 0 nearest
    int blendMode;                      // 1 alpha blending, 0 none
    int blendParameter;                 // opacity 0..255
    int tintRed;                        // per-channel brightness 0..255
    int tintGreen;
    int tintBlue;
};
extern DrawSettings drawSettings;
// Puts the settings on a texture about to be drawn; red/green/blue are its own colour (before tint);
// oneToOne: its texels land unscaled and unturned on whole pixels.
void ApplyDrawSettings(SDL_Texture* texture, Uint8 red, Uint8 green, Uint8 blue, bool transparent, bool oneToOne);

// Looks for tests and benchmarks.
int PlatformTextRasterCount();                      // strings rasterised so far (cache misses)
int PlatformSoundBufferPosition(int sound, int buffer); // ms mixed since the buffer (from 0) started, -1 if silent
