#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The display server going away under a running program: the game and the effect editor on an X
# server that ends, and the game on a Wayland compositor that ends. Each must end by itself with
# one line on stderr naming what was lost and exit code 1: no abort (Xlib's handler calling exit()
# into joinable worker threads), no hang, no clean 0. Every wait is for a state: frames shown, the
# server's socket, the program's end.
#   tests/lost_display_test.sh path/to/brisk2d-game path/to/brisk2d-effects path/to/libpresent_counter.so
set -u
game=$(realpath "$1")
editor=$(realpath "$2")
counter=$(realpath "$3")
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"
westonPid=""
trap '[ -n "$westonPid" ] && kill "$westonPid" 2>/dev/null; cleanup' EXIT
export SDL_AUDIODRIVER=dummy
ln -s "$repo/data" "$work/data"

# Waits until the program has shown a few frames: its window is up and its loop runs.
Running() { [ "$(Presents)" -ge 5 ]; }
WaitUntilRunning() { until Running; do kill -0 "$gamePid" 2>/dev/null || return 1; sleep 0.05; done; }

# Starts weston nested on the X server, its socket named; returns once it listens.
StartWeston() {
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    weston --backend=x11-backend.so --socket=lost-$$ --width=960 --height=540 --use-pixman --idle-time=0 \
        --no-config >"$work/weston.log" 2>&1 &
    westonPid=$!
    until [ -S "$XDG_RUNTIME_DIR/lost-$$" ]; do kill -0 "$westonPid" 2>/dev/null || return 1; sleep 0.1; done
}

# what | program and its arguments | which server goes | the line it must print
cases=(
    "the game on X|$game|x|lost the connection to the display"
    "the effect editor on X|$editor data/effects/smash.json|x|lost the connection to the display"
    "the game on Wayland|$game|wayland|lost the connection to the Wayland compositor"
)
for row in "${cases[@]}"; do
    IFS='|' read -r what program server expected <<<"$row"
    StartXServer
    environment=()
    if [ "$server" = wayland ]; then
        StartWeston || fail "$what: weston starts ($(head -c 300 "$work/weston.log"))"
        environment=(SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=lost-$$)
    fi
    rm -f "$presents"
    # shellcheck disable=SC2086
    (cd "$work" && exec env "${environment[@]}" BRISK_PRESENT_COUNT="$presents" LD_PRELOAD="$counter" $program \
        >"$work/out.log" 2>"$work/err.log") &
    gamePid=$!
    check "$what: it runs" WaitUntilRunning
    if [ "$server" = wayland ]; then kill "$westonPid"; wait "$westonPid" 2>/dev/null; westonPid=""
    else kill "$xvfbPid"; wait "$xvfbPid" 2>/dev/null; xvfbPid=""; fi
    wait "$gamePid"
    status=$?
    gamePid=""
    check "$what: the server gone, it ends with exit code 1 (got $status)" test "$status" = 1
    check "$what: one line on stderr (got: $(head -c 300 "$work/err.log"))" test "$(wc -l <"$work/err.log")" = 1
    check "$what: the line says '$expected'" grep -q "$expected" "$work/err.log"
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null && wait "$xvfbPid" 2>/dev/null
    xvfbPid=""
done

Finish "lost display"
