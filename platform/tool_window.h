// SPDX-License-Identifier: Zlib
// tool_window.h - the one door through which a tool (tools/, never the game or the framework)
// reaches SDL under the platform: the window and renderer the kit made, every event the pump
// takes, and a moment after each present's copy to draw over the picture in window pixels.
#pragma once
#include <SDL.h>

SDL_Window* ToolWindow();                                  // null unless the kit is running
SDL_Renderer* ToolRenderer();
using ToolEventHook = void (*)(const SDL_Event& event);
void SetToolEventHook(ToolEventHook hook);                 // sees each event the pump drains; null: none
using ToolOverlayHook = void (*)();
// Called by each present with the window as the render target, after the 1920x1080 picture
// has been scaled into it and before it is shown: a tool's own interface goes over it.
void SetToolOverlayHook(ToolOverlayHook hook);
