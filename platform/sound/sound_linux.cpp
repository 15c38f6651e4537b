// SPDX-License-Identifier: Zlib
// platform/sound/sound_linux.cpp - keeps libasound from printing its own error lines on stderr.
//
// On a machine without a sound card, opening audio through ALSA makes libasound print about
// eight "ALSA lib ..." lines before SDL gives up on it and the game falls back to silence. SDL
// reports the failure itself, so those lines only alarm the player. libasound's error printer is
// process-wide; the library is found at run time as SDL finds it, so the game does not need it.
#include <dlfcn.h>
#include "platform/system.h"

// libasound's error printer: file, line, function, error and a printf format with its arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

static void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Sets a printer that prints nothing, once, before SDL opens audio; no libasound, nothing to do.
void SystemSilenceSoundLibraries() {
    static bool silenced = false;
    if (silenced) return;
    // Kept open for the run: the printer must stay set while SDL loads and uses the library.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;                 // no ALSA here: nothing will print
    auto setHandler = reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(IgnoreAlsaError);
    silenced = true;
}
