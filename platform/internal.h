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
