// platform/screen/window_icon.cpp - the window's icon, an image file the game names at start-up,
// so the task bar and window switcher show the same picture as the menu entry.
#include "platform/internal.h"
#include "platform/platform.h"

static std::string iconPath;    // "" keeps the desktop's default icon

void PlatformSetWindowIcon(const char* path) { iconPath = path != nullptr ? path : ""; }

// Without the file (or with a damaged one) the window keeps the desktop's default icon; nothing
// else depends on it, and the image cache names a bad file when the game draws it.
void SetWindowIconFromFile() {
    if (iconPath.empty()) return;
    SDL_RWops* file = SDL_RWFromFile(PlatformResolvePath(iconPath.c_str()).c_str(), "rb");
    if (file == nullptr) return;
    bool hasAlpha = false;
    std::string failure;
    SDL_Surface* icon = DecodePng(file, &hasAlpha, &failure);
    SDL_RWclose(file);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(platformWindow, icon);
    SDL_FreeSurface(icon);
}
