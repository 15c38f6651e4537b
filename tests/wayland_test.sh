#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The real program as a Wayland client. weston runs nested on an Xvfb of our own, with its X11
# backend, which gives it a seat: key presses sent to its X window reach the focused client.
#   tests/wayland_test.sh path/to/brisk2d-game path/to/libpresent_counter.so
# First, on the bare X server: the game makes its one window once (no window made, dropped and
# made again while the renderer is chosen).
# With SDL_VIDEODRIVER=wayland: the title on weston's screen, Z, Space hammered until the break
# scene, Escape's exit code 0. With DISPLAY unset and nothing forced: the game finds Wayland by
# itself. With no GL library to load (no GPU, no llvmpipe either): the start fails with one line
# naming every renderer it tried and why.
set -u
game=$(realpath "$1")
counter=$(realpath "$2")
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"

westonPid=""
trap '[ -n "$westonPid" ] && kill "$westonPid" 2>/dev/null; cleanup' EXIT

# ---- an X server, and the pictures the checks compare with -------------------------------------
StartXServer
export SDL_AUDIODRIVER=dummy    # no sound card here: the game would say so in a line of its own
ln -s "$repo/data" "$work/data"

# Starts the game in the scratch directory with the given environment changes (env's words), its
# frames counted.
startGame() {
    rm -f "$presents"
    (cd "$work" && exec env "$@" BRISK_PRESENT_COUNT="$presents" LD_PRELOAD="$counter" "$game" >"$work/game.log" 2>&1) &
    gamePid=$!
}

# Presses F9 until the game writes a capture (it is up and has the keyboard); prints its path.
firstCapture() {
    local shot=""
    for _ in $(seq 60); do
        kill -0 "$gamePid" 2>/dev/null || break
        shot=$(capture "$work" 2)
        [ -n "$shot" ] && break
    done
    echo "$shot"
}

# Presses Escape; sets status to the game's exit code, or empty when it still runs after 30 s
# (then the game is stopped, so the next part starts alone).
escapeStatus() {
    status=""
    press Escape
    for _ in $(seq 300); do
        if ! kill -0 "$gamePid" 2>/dev/null; then wait "$gamePid"; status=$?; gamePid=""; return; fi
        sleep 0.1
    done
    kill "$gamePid" 2>/dev/null; wait "$gamePid" 2>/dev/null; gamePid=""
}

composite "$work/title-expected.png" "$repo/data/title.png" 0 0 \
    "$repo/data/game_start.png" 480 700 "$repo/data/high_score.png" 1060 700
titleShown() { regionMatches 1920x600+0+60 "$1" "$work/title-expected.png"; }
# On weston's screen the picture is scaled to half: each pixel the mean of four.
convert "$work/title-expected.png" -scale 50% "$work/title-half-expected.png"
titleOnScreen() {
    import -window "${westonWindow:-root}" "$1"
    regionMatches 960x300+0+30 "$1" "$work/title-half-expected.png"
}

# The break scene: an unbroken target stands on the ground (its top at y 190) somewhere along
# the screen. The target's bullseye, searched for along its band at a quarter of the size.
convert "$repo/data/breakobj1.png" -crop 100x100+78+298 +repage -background magenta -flatten -alpha off \
    -scale 25% "$work/bullseye.png"
breakShown() {
    convert "$1" -crop 1920x100+0+488 +repage -scale 25% "$work/band.png"
    local distance
    distance=$(compare -metric RMSE -dissimilarity-threshold 1 -subimage-search "$work/band.png" \
        "$work/bullseye.png" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' | head -n1)
    [ -n "$distance" ] && awk -v d="$distance" 'BEGIN { exit !(d < 0.2) }'
}

# ---- X11: one game window, made once ------------------------------------------------------------
xev -root -event substructure -event property >"$work/xev.log" 2>&1 &
xevPid=$!
# A property set on the root window now: once it shows in xev's log, every event before it does.
marks() { local count; count=$(grep -c _BRISK2D_MARK "$work/xev.log" 2>/dev/null); echo "${count:-0}"; }
XevCaughtUp() {
    local before; before=$(marks)
    for _ in $(seq 2400); do
        xprop -root -f _BRISK2D_MARK 8s -set _BRISK2D_MARK "$SECONDS"
        for _ in $(seq 10); do [ "$(marks)" -gt "$before" ] && return 0; sleep 0.1; done
    done
    return 1
}
XevCaughtUp                             # xev watches the root window
startGame
shot=$(firstCapture)
check "on X11 the game starts and takes F9" test -n "$shot"
escapeStatus
check "and ends on Escape with exit code 0 (got ${status:-still running})" test "$status" = 0
XevCaughtUp                             # and has written out the game's windows
kill "$xevPid" 2>/dev/null; wait "$xevPid" 2>/dev/null
made=$(grep -A1 '^CreateNotify' "$work/xev.log" | grep -c 'width 1920, height 1080')
check "it made one 1920x1080 window (made: $made)" test "$made" = 1
[ "$made" = 1 ] || grep -A1 '^CreateNotify' "$work/xev.log" | grep -o 'window 0x[0-9a-f]*, (.*' | sed 's/^/    /'
rm -rf "$work/capture"

# ---- weston in a window of the X server ---------------------------------------------------------
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket="brisk2d-$$"
# A 960x540 output: the compositor gives the game that size and the game scales its picture to
# it; compositing a quarter of the pixels keeps a machine without a GPU fast enough to play.
weston --backend=x11-backend.so --socket="$socket" --width=960 --height=540 --use-pixman --idle-time=0 \
    --no-config >"$work/weston.log" 2>&1 &
westonPid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
check "weston runs nested on Xvfb" test -S "$XDG_RUNTIME_DIR/$socket"
westonWindow=""
for _ in $(seq 100); do
    westonWindow=$(xdotool search --class "Weston Compositor" 2>/dev/null | head -n1)
    [ -n "$westonWindow" ] && break
    sleep 0.1
done
check "weston shows its screen in an X window" test -n "$westonWindow"
# Keys go to the X window under the pointer: weston's, which hands them to its focused client.
xdotool mousemove 480 270
export WAYLAND_DISPLAY="$socket"

# ---- forced Wayland: the title, one throw into the break scene, Escape ---------------------------
startGame SDL_VIDEODRIVER=wayland
shot=$(firstCapture)
check "the game starts as a Wayland client and takes F9" test -n "$shot"
if [ -n "$shot" ]; then
    cp "$shot" "$work/wayland-title.bmp"
    check "its capture shows the title" titleShown "$work/wayland-title.bmp"
    check "weston's screen shows the title, scaled to its 960x540" titleOnScreen "$work/wayland-screen-title.png"
fi
press z
breakShot=""
lastFrame=$(($(Presents) + 2000))       # the break scene comes some 550 frames after Z
while [ -z "$breakShot" ] && [ "$(Presents)" -lt "$lastFrame" ] && kill -0 "$gamePid" 2>/dev/null; do
    for _ in $(seq 10); do xdotool keydown space; WaitFrames 1; xdotool keyup space; WaitFrames 1; done
    probe=$(capture)
    if [ -n "$probe" ] && breakShown "$probe"; then breakShot=$probe; else rm -f "$probe"; fi
done
check "Z and hammered Space lead into the break scene" test -n "$breakShot"
if [ -n "$breakShot" ]; then
    cp "$breakShot" "$work/wayland-break.bmp"
    import -window "${westonWindow:-root}" "$work/wayland-screen-break.png"
fi
escapeStatus
check "Escape ends the Wayland client with exit code 0 (got ${status:-still running})" test "$status" = 0
check "nothing on stderr in that run" test ! -s "$work/game.log"

# ---- only Wayland there: found without being forced ----------------------------------------------
rm -rf "$work/capture"
startGame -u DISPLAY -u SDL_VIDEODRIVER
shot=$(firstCapture)
check "with DISPLAY unset the game starts on Wayland by itself" test -n "$shot"
[ -n "$shot" ] && check "and shows the title" titleShown "$shot"
escapeStatus
check "Escape ends it with exit code 0 (got ${status:-still running})" test "$status" = 0

# ---- no GL library at all: every renderer tried is named -------------------------------------------
(cd "$work" && SDL_VIDEODRIVER=wayland SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1 timeout 30 "$game" \
    >"$work/nogl.log" 2>&1)
status=$?
check "without GL the start fails with exit code 1 (got $status)" test "$status" = 1
check "in one line on stderr" test "$(wc -l <"$work/nogl.log")" = 1
for renderer in opengl opengles2 software; do
    check "which names $renderer and why" grep -q "$renderer: ." "$work/nogl.log"
done
echo "    $(cat "$work/nogl.log")"

if [ -n "${BRISK_E2E_KEEP:-}" ]; then
    mkdir -p "$BRISK_E2E_KEEP" && cp "$work"/wayland-*.{bmp,png} "$BRISK_E2E_KEEP"/ 2>/dev/null
fi

Finish wayland
