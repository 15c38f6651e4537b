# SPDX-License-Identifier: Zlib
# tests/e2e/lib.sh - what the tests of the real program under a real X server share: a scratch
# directory, an Xvfb of their own, key presses through xdotool, F9 captures and picture checks.
# Source it, then call StartXServer; everything started is stopped on exit.
#   work      the scratch directory (removed on exit)
#   failures  checks failed so far; Finish prints it and gives the exit status
work=$(mktemp -d /tmp/brisk2d-e2e.XXXXXX)
title="brisk2D 2.7"
xvfbPid=""
gamePid=""
failures=0

cleanup() {
    [ -n "$gamePid" ] && kill "$gamePid" 2>/dev/null
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "ok   - $*"; }
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

# Frames the game has shown, when it runs with present_counter preloaded and BRISK_PRESENT_COUNT
# naming this file; the waits below then count frames instead of time.
presents="$work/presents"
Presents() { local count; count=$(cat "$presents" 2>/dev/null); echo "${count:-0}"; }

# Waits until the game has shown this many more frames (2 unless told); fails at once when the
# game is gone. Without frames counted it waits 80 ms.
WaitFrames() {
    if [ ! -s "$presents" ]; then sleep 0.08; return 0; fi
    local goal=$(($(Presents) + ${1:-2}))
    while [ "$(Presents)" -lt "$goal" ]; do
        [ -z "$gamePid" ] || kill -0 "$gamePid" 2>/dev/null || return 1
        sleep 0.01
    done
}

# Holds a key until a frame's snapshot has seen it, and releases it before the next press.
press() { xdotool keydown "$1"; WaitFrames; xdotool keyup "$1"; WaitFrames; }

# The capture name the game gives for a moment: no padding anywhere.
captureName() { date -d "@$1" +%Y%-m%-d_%-H%-M%-S.bmp; }

# Presses F9 and prints the path of the capture it wrote: the first one newer than the press,
# waited for up to the seconds given (60 unless told); empty when none appeared. The game runs in
# the directory given, $work unless told.
capture() {
    local directory=${1:-$work} seconds=${2:-60} shot=""
    touch "$work/capture-mark"
    sleep 0.01                          # a capture written from now on is newer than the mark
    press F9
    for _ in $(seq $((seconds * 20))); do
        shot=$(find "$directory/capture" -name '*.bmp' -newer "$work/capture-mark" 2>/dev/null | head -n1)
        [ -n "$shot" ] && break
        [ -z "$gamePid" ] || kill -0 "$gamePid" 2>/dev/null || break
        sleep 0.05
    done
    echo "$shot"
}

# True when a capture's name is the local time of its writing (or the second before it).
namedByItsTime() {
    local written; written=$(stat -c %Y "$1")
    [ "$(basename "$1")" = "$(captureName "$written")" ] || [ "$(basename "$1")" = "$(captureName $((written - 1)))" ]
}

# Number of pixels of the region WxH+X+Y that differ between two images by more than the fuzz.
differingPixels() {
    local region=$1 a=$2 b=$3
    compare -metric AE -fuzz 6% "$a[$region]" "$b[$region]" null: 2>&1 | cut -d' ' -f1
}

# An image at least nearly equal (under 1% of pixels differing) to another in a region.
regionMatches() {
    local region=$1 a=$2 b=$3 size count
    size=${region%%+*}
    count=$(differingPixels "$region" "$a" "$b")
    [ -n "$count" ] && awk -v c="$count" -v s="$size" 'BEGIN { split(s, d, "x"); exit !(c <= d[1] * d[2] / 100) }'
}

# The expected picture of a screen: images composited at their places over a grey frame.
composite() {
    local out=$1; shift
    local args=(-size 1920x1080 xc:'rgb(128,128,128)')
    while [ $# -gt 0 ]; do args+=("$1" -geometry "+$2+$3" -composite); shift 3; done
    convert "${args[@]}" -alpha off "$out"
}

# Starts the Windows build of the game under Wine in $work or the directory given
# (tests/windows/wine_run.sh: the Wine prefix beside the program, or BRISK_WINE_PREFIX). It counts
# its own frames into BRISK_PRESENT_COUNT, which it reads as a Windows path: Wine's drive Z: is the root.
StartWindowsGame() {
    local count="Z:${presents//\//\\}"
    # A prefix of its own: one whose Wine desktop was started without a display (the headless cases'
    # prefix) gives a program no window on this one.
    (cd "${2:-$work}" && BRISK_PRESENT_COUNT="$count" BRISK_WINE_PREFIX="${BRISK_WINE_PREFIX:-$work/wine-prefix}" \
        exec "$repo/tests/windows/wine_run.sh" "$1" >"$work/game.log" 2>&1) &
    gamePid=$!
}

# Starts an Xvfb of 1920x1080 (or the WxH given) on a free display number and exports DISPLAY.
# Waits for the server to name its display, however long a loaded machine takes, but not past
# its end: a server that failed ends the suite at once with its log.
StartXServer() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1920x1080}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfbPid=$!
    until [ -s "$work/display" ]; do
        if ! kill -0 "$xvfbPid" 2>/dev/null; then
            fail "Xvfb started (its log: $(head -c 500 "$work/xvfb.log"))"
            Finish
            exit 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$work/display")"
}

# True while the game started last runs (or when none was started).
GameRuns() { [ -z "$gamePid" ] || kill -0 "$gamePid" 2>/dev/null; }

# Ends the suite at once when the game is gone: nothing after could pass, and waiting on a game
# that is not there is how a test hangs. Says what the game printed (in the log given).
EndIfGameGone() {
    GameRuns && return 0
    local status
    wait "$gamePid"
    status=$?
    gamePid=""
    fail "the game runs (it ended with exit code $status; it printed: $(head -c 1000 "$1" 2>/dev/null))"
    Finish
    exit 1
}

# Waits up to a minute for the game's window (or the window whose name matches the pattern given),
# not past the game's end; prints its id (empty when none appeared).
WaitForWindow() {
    local window="" name=${1:-^$title\$}
    for _ in $(seq 600); do
        GameRuns || break
        window=$(xdotool search --name "$name" 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    echo "$window"
}

# Waits up to two minutes for the game's first picture on the screen (anything but one flat
# colour): its frame loop then runs and sees key presses. On a loaded machine start-up, with
# its music to decode, can take several seconds; the window may also be replaced meanwhile,
# so take its id again afterwards.
WaitForPicture() {
    local spread
    for _ in $(seq 240); do
        GameRuns || return 1
        spread=$(import -window root -resize 10% -format '%[fx:standard_deviation]' info: 2>/dev/null)
        awk -v s="${spread:-0}" 'BEGIN { exit !(s > 0.01) }' && return 0
        sleep 0.5
    done
    return 1
}

# Presses Escape and waits for the game to end (up to 30 s: it ends at its next frame); sets
# gameStatus to its exit code, or to "" when it still runs. (Not for $(...): the game is this
# shell's child.)
QuitGame() {
    gameStatus=""
    press Escape
    for _ in $(seq 300); do
        if ! kill -0 "$gamePid" 2>/dev/null; then wait "$gamePid"; gameStatus=$?; break; fi
        sleep 0.1
    done
    gamePid=""
}

# Prints the summary line and returns the suite's status.
Finish() {
    echo "${1:-end-to-end}: $failures failed"
    [ "$failures" = 0 ]
}
