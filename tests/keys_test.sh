#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Keys as they really arrive, in a real X server: held down in the server (XTEST) before the game
# starts, held for seconds, two in one frame. Frames are counted by the game's presents.
#   tests/keys_test.sh path/to/brisk2d-game path/to/hold_keys path/to/libpresent_counter.so
set -u
game=$(realpath "$1")
holdKeys=$(realpath "$2")
counter=$(realpath "$3")
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"
holderPid=""
trap 'StopHolding; cleanup' EXIT

# Holds the keys down in the server until StopHolding; returns once they are down.
Hold() {
    rm -f "$work/holding"
    "$holdKeys" "$@" >"$work/holding" &
    holderPid=$!
    for _ in $(seq 50); do [ -s "$work/holding" ] && break; sleep 0.1; done
}
StopHolding() {
    [ -n "$holderPid" ] && kill "$holderPid" 2>/dev/null && wait "$holderPid" 2>/dev/null
    holderPid=""
}

# Starts the game in a fresh scratch directory with its presents counted.
StartGame() {
    rm -rf "$work/run" && mkdir -p "$work/run" && ln -s "$repo/data" "$work/run/data"
    (cd "$work/run" && BRISK_PRESENT_COUNT="$work/run/presents" LD_PRELOAD="$counter" exec "$game" \
        >"$work/run/game.log" 2>&1) &
    gamePid=$!
}

# Waits up to the given seconds for the game to end; sets status to its exit code, or "running".
WaitForExit() {
    status=running
    for _ in $(seq $(($1 * 10))); do
        if ! kill -0 "$gamePid" 2>/dev/null; then wait "$gamePid"; status=$?; gamePid=""; return; fi
        sleep 0.1
    done
}

presents() { cat "$work/run/presents" 2>/dev/null || echo 0; }
captures() { ls "$work/run/capture" 2>/dev/null | wc -l; }

StartXServer

# ---- Escape down before the window appears: the first frame sees it, the program ends ----------
Hold Escape
StartGame
WaitForExit 30
StopHolding
check "Escape held at start ends the game with exit code 0 (got $status)" test "$status" = 0
check "... after its first frame (frames shown: $(presents))" test "$(presents)" = 1

# ---- Escape and F9 down together: the frame is captured, then the program ends ---------------
Hold Escape F9
StartGame
WaitForExit 30
StopHolding
check "Escape and F9 in one frame end the game with exit code 0 (got $status)" test "$status" = 0
check "... after one frame (frames shown: $(presents))" test "$(presents)" = 1
check "... with one capture saved ($(captures) found)" test "$(captures)" = 1

# ---- F9 held for three seconds saves one file ---------------------------------------------------
StartGame
check "the game's window appears" test -n "$(WaitForWindow)"
sleep 1
before=$(presents)
Hold F9
sleep 3
StopHolding
sleep 0.5
after=$(presents)
check "F9 held for three seconds saves exactly one capture ($(captures) found)" test "$(captures)" = 1
check "... while frames went on ($before, then $after shown)" test "$after" -gt "$before"
Hold Escape
WaitForExit 30
StopHolding
check "Escape then ends the game with exit code 0 (got $status)" test "$status" = 0

Finish keys
