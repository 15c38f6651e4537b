// SPDX-License-Identifier: Zlib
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
    std::vector<Uint8> bytes;
    std::string failure;
    if (!ReadRegularFile(PlatformResolvePath(iconPath.c_str()), imageFileLimit, &bytes, &failure) || bytes.empty()) return;
    SDL_RWops* file = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (file == nullptr) return;
    bool hasAlpha = false;
    SDL_Surface* icon = DecodePng(file, &hasAlpha, &failure, decodesStopping);
    SDL_RWclose(file);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(platformWindow, icon);
    SDL_FreeSurface(icon);
}
