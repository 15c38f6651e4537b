// SPDX-License-Identifier: Zlib
/* hold_keys.c - holds keys down in the X server the way a keyboard does (XTEST), for as long as
 * it runs: the server counts them as down for every client until they are let go. xdotool sends
 * its key-down to the focused window alone, which leaves the server's own key state untouched,
 * and the server lets XTEST keys go when their client disconnects; so this stays connected.
 *   hold_keys KEYSYM...    presses the keys, then lets them go on SIGTERM */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

static volatile sig_atomic_t stopping = 0;
static void Stop(int signalNumber) { (void)signalNumber; stopping = 1; }

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) { fprintf(stderr, "hold_keys: no X display\n"); return 1; }
    KeyCode codes[16];
    int count = 0;
    for (int i = 1; i < argc && count < 16; ++i) {
        KeySym symbol = XStringToKeysym(argv[i]);
        KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0) { fprintf(stderr, "hold_keys: no key %s\n", argv[i]); return 1; }
        codes[count++] = code;
    }
    for (int i = 0; i < count; ++i) XTestFakeKeyEvent(display, codes[i], True, CurrentTime);
    XSync(display, False);
    printf("held\n");
    fflush(stdout);
    signal(SIGTERM, Stop);
    while (!stopping) pause();
    for (int i = count - 1; i >= 0; --i) XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
