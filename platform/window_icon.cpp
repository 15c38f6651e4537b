// window_icon.cpp - the window's icon: the game's own ball, read from the data directory, so the
// task bar and window switcher show the same picture as the menu entry.
#include <SDL_image.h>
#include "platform/internal.h"
#include "platform/platform.h"

// Without the file the window keeps the desktop's default icon; nothing else depends on it.
void SetWindowIconFromData() {
    SDL_Surface* icon = IMG_Load(PlatformResolvePath("data/ball2.png").c_str());
    if (icon == nullptr) return;
    SDL_SetWindowIcon(platformWindow, icon);
    SDL_FreeSurface(icon);
}
