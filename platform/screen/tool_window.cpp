// SPDX-License-Identifier: Zlib
// platform/screen/tool_window.cpp - the tools' door (platform/tool_window.h): hands out the window and
// renderer, and runs a tool's event and overlay hooks from the pump and the present.
#include "platform/tool_window.h"
#include "platform/internal.h"

static ToolEventHook eventHook = nullptr;      // set by a tool; the game leaves both null
static ToolOverlayHook overlayHook = nullptr;

SDL_Window* ToolWindow() { return platformRunning ? platformWindow : nullptr; }
SDL_Renderer* ToolRenderer() { return platformRunning ? platformRenderer : nullptr; }
void SetToolEventHook(ToolEventHook hook) { eventHook = hook; }
void SetToolOverlayHook(ToolOverlayHook hook) { overlayHook = hook; }

// The pump hands each event here before acting on it itself.
void ToolSeesEvent(const SDL_Event& event) {
    if (eventHook != nullptr) eventHook(event);
}

// The present calls this with the window as the target; the target is put back afterwards.
void ToolDrawsOverlay() {
    if (overlayHook == nullptr) return;
    SDL_Texture* target = SDL_GetRenderTarget(platformRenderer);
    SDL_SetRenderTarget(platformRenderer, nullptr);
    overlayHook();
    SDL_SetRenderTarget(platformRenderer, target);
}
