// SPDX-License-Identifier: Zlib
/* present_counter.c - preloaded into the game by the key tests: counts the frames the game shows
 * (its calls of SDL_RenderPresent) into the file named by BRISK_PRESENT_COUNT, rewritten on every
 * present, so a test can read how many frames ran while the game runs and after it ended. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*realPresent)(SDL_Renderer*) = NULL;
    static long presents = 0;
    static int file = -2;
    if (realPresent == NULL) realPresent = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    realPresent(renderer);
    ++presents;
    if (file == -2) {
        const char* path = getenv("BRISK_PRESENT_COUNT");
        file = path != NULL ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    if (file < 0) return;
    char text[32];
    int length = snprintf(text, sizeof text, "%ld\n", presents);
    if (pwrite(file, text, (size_t)length, 0) < 0) return;
}
