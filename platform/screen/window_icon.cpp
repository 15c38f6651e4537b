// SPDX-License-Identifier: Zlib
// platform/screen/window_icon.cpp - the window's icon: the game's own ball, read from the data directory, so the
// task bar and window switcher show the same picture as the menu entry.
#include "platform/internal.h"
#include "platform/platform.h"

// Without the file (or with a damaged one) the window keeps the desktop's default icon; nothing
// else depends on it, and the image cache names a bad ball2.png when the game draws it.
void SetWindowIconFromData() {
    SDL_RWops* file = SDL_RWFromFile(PlatformResolvePath("data/ball2.png").c_str(), "rb");
    if (file == nullptr) return;
    bool hasAlpha = false;
    std::string failure;
    SDL_Surface* icon = DecodePng(file, &hasAlpha, &failure);
    SDL_RWclose(file);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(platformWindow, icon);
    SDL_FreeSurface(icon);
}
