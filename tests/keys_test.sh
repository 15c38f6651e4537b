#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Keys as they really arrive, in a real X server under openbox: held down in the server (XTEST)
# before the game starts, held for seconds, two in one frame; held while the focus comes back
# from a terminal or from a second copy of the game; tapped while the game is stopped, so that
# the tap falls between two frames. Frames are counted by the game's presents.
# A controller plays too: one of SDL's virtual pads preloaded into the game, and a pad made by
# the kernel (uinput) where the machine has /dev/uinput.
#   tests/keys_test.sh path/to/brisk2d-game path/to/hold_keys path/to/libpresent_counter.so \
#                      path/to/libvirtual_pad.so path/to/uinput_pad
set -u
game=$(realpath "$1")
holdKeys=$(realpath "$2")
counter=$(realpath "$3")
virtualPad=$(realpath "$4")
uinputPad=$(realpath "$5")
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"
holderPid=""
trap 'StopHolding; [ -n "${wmPid:-}" ] && kill "$wmPid" 2>/dev/null; cleanup' EXIT

# Holds the keys down in the server until StopHolding; returns once they are down (or the holder
# has failed).
Hold() {
    rm -f "$work/holding"
    "$holdKeys" "$@" >"$work/holding" &
    holderPid=$!
    until [ -s "$work/holding" ]; do kill -0 "$holderPid" 2>/dev/null || break; sleep 0.1; done
}
StopHolding() {
    [ -n "$holderPid" ] && kill "$holderPid" 2>/dev/null && wait "$holderPid" 2>/dev/null
    holderPid=""
}

# Starts the game in a fresh scratch directory (run unless named) with its presents counted;
# with padFifo set, a virtual pad plugged into it takes its lines from that FIFO.
padFifo=""
StartGame() {
    local directory="$work/${1:-run}" preload=$counter
    rm -rf "$directory" && mkdir -p "$directory" && ln -s "$repo/data" "$directory/data"
    [ -n "$padFifo" ] && preload="$counter:$virtualPad"
    (cd "$directory" && BRISK_PRESENT_COUNT="$directory/presents" LD_PRELOAD="$preload" \
        BRISK_PAD_FIFO="$padFifo" BRISK_PAD_DONE="$directory/pad-done" exec "$game" >"$directory/game.log" 2>&1) &
    gamePid=$!
}

# Waits for the game to end, at most four minutes (the seconds given are what it takes at most
# on a quiet machine); sets status to its exit code, or "running".
WaitForExit() {
    status=running
    for _ in $(seq 2400); do
        if ! kill -0 "$gamePid" 2>/dev/null; then wait "$gamePid"; status=$?; gamePid=""; return; fi
        sleep 0.1
    done
}

# Runs a command until it succeeds; fails if it never did within four minutes, however long the
# given seconds say it takes on a quiet machine: a loaded machine is slower, never wrong.
WaitUntil() {
    shift
    for _ in $(seq 2400); do "$@" && return 0; sleep 0.1; done
    return 1
}

# The frames a game (its scratch directory, run unless named) has shown so far.
presentsOf() { cat "$work/${1:-run}/presents" 2>/dev/null || echo 0; }
framesPast() { [ "$(presentsOf "$2")" -ge "$1" ]; }
# Waits for the game to show sixty more frames: every event queued before has then been handled.
WaitForFrames() { local name=${1:-run} goal; goal=$(($(presentsOf "$name") + 60)); WaitUntil 30 framesPast "$goal" "$name"; }

# The window of the game with the given process id; whether it, or the terminal, has the focus.
gameWindow() { xdotool search --all --pid "$1" --name "^$title\$" 2>/dev/null | head -n1; }
isActive() { [ -n "$1" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
gameIsActive() { isActive "$(gameWindow "$1")"; }
terminalIsActive() { isActive "$(xdotool search --name '^closer$' 2>/dev/null | head -n1)"; }
# Gives the game the focus if the window manager did not, and waits until it has it.
FocusGame() { gameIsActive "$1" || xdotool windowactivate "$(gameWindow "$1")" 2>/dev/null; WaitUntil 30 gameIsActive "$1"; }
running() { kill -0 "$1" 2>/dev/null; }
stopped() { ! kill -0 "$1" 2>/dev/null; }

presents() { presentsOf run; }
captures() { ls "$work/run/capture" 2>/dev/null | wc -l; }

StartXServer
openbox >"$work/openbox.log" 2>&1 &
wmPid=$!
WaitUntil 30 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'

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
WaitForFrames
before=$(presents)
Hold F9
sleep 3
StopHolding
WaitForFrames
after=$(presents)
check "F9 held for three seconds saves exactly one capture ($(captures) found)" test "$(captures)" = 1
check "... while frames went on ($before, then $after shown)" test "$after" -gt "$before"
Hold Escape
WaitForExit 30
StopHolding
check "Escape then ends the game with exit code 0 (got $status)" test "$status" = 0

# ---- Escape that closes a terminal in front of the game does not reach the game ---------------
StartGame
check "the game's window appears" test -n "$(WaitForWindow)"
WaitForFrames
xterm -title closer -e bash -c 'read -rsn1' 2>/dev/null &
xtermPid=$!
WaitUntil 30 terminalIsActive
Hold Escape
WaitUntil 30 stopped "$xtermPid"
check "Escape closed the terminal" stopped "$xtermPid"
wait "$xtermPid" 2>/dev/null
FocusGame "$gamePid"
check "... the game has the focus back, Escape still down" gameIsActive "$gamePid"
WaitForFrames
StopHolding
WaitForFrames
check "... and the game, which got the focus back with Escape still down, goes on" running "$gamePid"
Hold Escape
StopHolding
WaitForExit 30
check "a fresh Escape then ends it with exit code 0 (got $status)" test "$status" = 0

# ---- two copies: the Escape that ends one does not end the other ------------------------------
StartGame first
firstPid=$gamePid
FocusGame "$firstPid"
WaitForFrames first
StartGame second
secondPid=$gamePid
FocusGame "$secondPid"
WaitForFrames second
Hold Escape
gamePid=$secondPid
WaitForExit 30
check "two copies: Escape ends the focused one with exit code 0 (got $status)" test "$status" = 0
gamePid=$firstPid
FocusGame "$firstPid"
check "... the other has the focus, Escape still down" gameIsActive "$firstPid"
WaitForFrames first
StopHolding
WaitForFrames first
check "... and the other, which got the focus with Escape still down, goes on" running "$firstPid"
Hold Escape
StopHolding
WaitForExit 30
check "... until Escape is pressed for it (exit code $status)" test "$status" = 0

# ---- taps between two frames: the game is stopped while the key goes down and up --------------
# Each tap falls in a second of its own, so that each capture gets a name of its own.
TapWhileStopped() {
    kill -STOP "$gamePid"
    Hold "$1"
    StopHolding
    kill -CONT "$gamePid"
}
capturesPast() { [ "$(captures)" -ge "$1" ]; }
secondPast() { [ "$(date +%s)" -gt "$1" ]; }
StartGame
check "the game's window appears" test -n "$(WaitForWindow)"
WaitForFrames
for tap in $(seq 10); do
    TapWhileStopped F9
    WaitUntil 30 capturesPast "$tap"
    WaitUntil 5 secondPast "$(date +%s)"
done
WaitForFrames
check "ten F9 taps between frames save ten captures ($(captures) found)" test "$(captures)" = 10
TapWhileStopped Escape
WaitForExit 30
check "an Escape tap between frames ends the game with exit code 0 (got $status)" test "$status" = 0

# ---- a controller: Y the score screen, B the title, A a game, Back the end ---------------------
padLines() { cat "$work/run/pad-done" 2>/dev/null || echo 0; }
padLinesPast() { [ "$(padLines)" -ge "$1" ]; }
# Presses a button for one frame, then waits for frames after its release.
Button() {
    local goal=$(($(padLines) + 2))
    printf '%s 1\n%s 0\n' "$1" "$1" >&4
    WaitUntil 30 padLinesPast "$goal"
    WaitForFrames
}
# Saves the frame shown (F9) as $work/<name>.bmp, in a second of its own.
Shot() {
    local before
    WaitUntil 5 secondPast "$(date +%s)"
    before=$(captures)
    Hold F9
    StopHolding
    WaitUntil 30 capturesPast $((before + 1))
    cp "$(ls -t "$work"/run/capture/* | head -n1)" "$work/$1.bmp"
}
composite "$work/title-expected.png" "$repo/data/title.png" 0 0 \
    "$repo/data/game_start.png" 480 700 "$repo/data/high_score.png" 1060 700
composite "$work/score-expected.png" "$repo/data/score_back.png" 0 0
titleShown() { regionMatches 1920x600+0+60 "$work/$1.bmp" "$work/title-expected.png"; }
isNot() { ! "$@"; }
scoreShown() { regionMatches 1200x300+0+760 "$work/$1.bmp" "$work/score-expected.png"; }
padFifo="$work/pad"
mkfifo "$padFifo"
exec 4<>"$padFifo"
StartGame
check "the game's window appears with a virtual pad plugged in" test -n "$(WaitForWindow)"
WaitForFrames
Shot pad-title
check "the title shows first" titleShown pad-title
Button y
Shot pad-score
check "Y opens the score screen" scoreShown pad-score
Button b
Shot pad-back
check "B goes back to the title" titleShown pad-back
Button a
Shot pad-charge
check "A starts a game: the title is gone" isNot titleShown pad-charge
printf 'back 1\n' >&4
WaitForExit 30
check "Back ends the game with exit code 0 (got $status)" test "$status" = 0
exec 4>&-
padFifo=""

# ---- a controller the kernel makes, as a real one is -------------------------------------------
if [ ! -w /dev/uinput ]; then
    echo "SKIP - a controller through uinput: /dev/uinput is not there (no uinput on this machine)"
else
    mkfifo "$work/uinput"
    "$uinputPad" <"$work/uinput" >"$work/uinput.out" 2>&1 &
    uinputPid=$!
    exec 5>"$work/uinput"
    if WaitUntil 10 grep -q ready "$work/uinput.out"; then
        StartGame
        check "the game's window appears with the uinput pad plugged in" test -n "$(WaitForWindow)"
        WaitForFrames
        printf 'back 1\n' >&5
        WaitForExit 30
        check "Back on the uinput pad ends the game with exit code 0 (got $status)" test "$status" = 0
    else
        echo "SKIP - a controller through uinput: $(cat "$work/uinput.out")"
    fi
    exec 5>&-
    wait "$uinputPid" 2>/dev/null
fi

kill "$wmPid" 2>/dev/null
Finish keys
