// SPDX-License-Identifier: Zlib
/* virtual_pad.c - preloaded into the game: plugs in one of SDL's virtual game controllers at the
 * game's first present, and moves its buttons as lines read from the FIFO named by
 * BRISK_PAD_FIFO say: "a 1" presses A, "a 0" lets it go (a, b, x, y, back, start). One line is
 * taken per present, so a press and its release never fall in the same frame. Each line taken
 * is counted in the file named by BRISK_PAD_DONE, for a test to wait on. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static SDL_Joystick* pad = NULL;
static int commands = -1;
static char pending[4096];
static size_t pendingLength = 0;
static long done = 0;

static void Attach(void) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "brisk2D test pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) pad = SDL_JoystickOpen(index);
    if (pad == NULL) fprintf(stderr, "virtual_pad: %s\n", SDL_GetError());
    const char* path = getenv("BRISK_PAD_FIFO");
    if (path != NULL) commands = open(path, O_RDONLY | O_NONBLOCK);
}

static int ButtonNamed(const char* name) {
    static const struct { const char* name; int button; } buttons[] = {
        {"a", SDL_CONTROLLER_BUTTON_A}, {"b", SDL_CONTROLLER_BUTTON_B}, {"x", SDL_CONTROLLER_BUTTON_X},
        {"y", SDL_CONTROLLER_BUTTON_Y}, {"back", SDL_CONTROLLER_BUTTON_BACK}, {"start", SDL_CONTROLLER_BUTTON_START},
    };
    for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; ++i)
        if (strcmp(name, buttons[i].name) == 0) return buttons[i].button;
    return -1;
}

/* Takes the next whole line read so far, if any, and applies it. */
static void ApplyOneLine(void) {
    if (commands >= 0 && pendingLength < sizeof pending) {
        ssize_t got = read(commands, pending + pendingLength, sizeof pending - pendingLength);
        if (got > 0) pendingLength += (size_t)got;
    }
    char* end = memchr(pending, '\n', pendingLength);
    if (end == NULL) return;
    *end = '\0';
    char name[16];
    int down = 0;
    if (sscanf(pending, "%15s %d", name, &down) == 2 && ButtonNamed(name) >= 0)
        SDL_JoystickSetVirtualButton(pad, ButtonNamed(name), (Uint8)(down != 0));
    size_t used = (size_t)(end - pending) + 1;
    memmove(pending, end + 1, pendingLength - used);
    pendingLength -= used;
    ++done;
    const char* donePath = getenv("BRISK_PAD_DONE");
    FILE* file = donePath != NULL ? fopen(donePath, "w") : NULL;
    if (file != NULL) { fprintf(file, "%ld\n", done); fclose(file); }
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*realPresent)(SDL_Renderer*) = NULL;
    if (realPresent == NULL) realPresent = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    realPresent(renderer);
    static int attached = 0;
    if (!attached) {
        attached = 1;
        Attach();
    }
    if (pad != NULL) ApplyOneLine();
}
