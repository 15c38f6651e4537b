#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The real program in a real X server, driven by real key presses.
#   tests/end_to_end.sh path/to/brisk2d-game path/to/libpresent_counter.so [whole-game|one-throw]
#   tests/end_to_end.sh path/to/brisk2d.exe wine [whole-game|one-throw]     the Windows build, under Wine
# Starts Xvfb, runs the game in a scratch directory that sees the repo's data/, and checks the
# window, captures of the title and score screens, Escape's exit code, and either a whole game
# (its result screen and the 799500 it scores) or, where only the drawing differs (OpenGL),
# one throw. Waits count the game's frames (present_counter), so a slow machine only takes
# longer. Cleans up the X server and the game whatever happens.
set -u
game=$(realpath "$1")
counter=$2
mode=${3:-whole-game}
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"

# ---- start the X server and the game --------------------------------------------------------
StartXServer
ln -s "$repo/data" "$work/data"
if [ "$2" = wine ]; then
    StartWindowsGame "$game"
else
    (cd "$work" && BRISK_PRESENT_COUNT="$presents" LD_PRELOAD="$counter" exec "$game" >"$work/game.log" 2>&1) &
    gamePid=$!
fi

window=$(WaitForWindow)
EndIfGameGone "$work/game.log"
check "the window is titled \"$title\"" test -n "$window"
check "the game draws its first picture" WaitForPicture
EndIfGameGone "$work/game.log"
window=$(WaitForWindow)
# Wine takes keys only into a window that has the X focus; nothing else gives it one on a bare Xvfb.
[ "$counter" = wine ] && [ -n "$window" ] && timeout 60 xdotool windowfocus --sync "$window"
# xwininfo without a window waits for a mouse click: asked only about a window that is there.
geometry=none
[ -n "$window" ] && geometry=$(xwininfo -id "$window" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
check "the window covers 1920x1080 (it is $geometry)" test "$geometry" = 1920x1080

# ---- title ----------------------------------------------------------------------------------
shot=$(capture)
check "F9 on the title writes one capture" test -n "$shot"
[ -n "$shot" ] && check "the capture is named by the local time ($(basename "$shot"))" namedByItsTime "$shot"
check "the capture directory holds exactly one file" test "$(ls "$work/capture" 2>/dev/null | wc -l)" = 1
if [ -n "$shot" ]; then
    cp "$shot" "$work/title.bmp"
    composite "$work/title-expected.png" "$repo/data/title.png" 0 0 \
        "$repo/data/game_start.png" 480 700 "$repo/data/high_score.png" 1060 700
    check "the title background shows below the caption" regionMatches 1920x600+0+60 "$work/title.bmp" "$work/title-expected.png"
    check "the start and score buttons stand at their places" regionMatches 1440x300+480+700 "$work/title.bmp" "$work/title-expected.png"
fi

# ---- score screen with no points yet -----------------------------------------------------------
press s
shot=$(capture)
check "S then F9 captures the score screen" test -n "$shot"
scoreDigits() { # score-screen picture for a number: black digit cells right-aligned at x 750, y 400
    local out=$1 value=$2 x=718 args=()
    while :; do
        local digit=$((value % 10))
        convert "$repo/data/number.png" -crop "32x48+$((digit * 32))+0" +repage \
            -fill black -colorize 100 "$work/digit$digit.png"
        args+=("$work/digit$digit.png" "$x" 400)
        value=$((value / 10)); x=$((x - 32))
        [ "$value" -gt 0 ] || break
    done
    composite "$out" "$repo/data/score_back.png" 0 0 "${args[@]}"
}
if [ -n "$shot" ]; then
    cp "$shot" "$work/score-before.bmp"
    scoreDigits "$work/score0-expected.png" 0
    check "the score screen shows the digit 0 at x 718" regionMatches 320x48+430+400 "$work/score-before.bmp" "$work/score0-expected.png"
fi
press t

if [ "$mode" = whole-game ]; then
# ---- a whole game: Z, then hammer Space through five throws ----------------------------------
# Some 2700 frames, however slowly they come: a tap every two frames, and every 40 frames a look
# for the result screen, whose buttons stand where no other scene draws them.
composite "$work/result-expected.png" "$repo/data/result.png" 0 0 \
    "$repo/data/result_retry_he.png" 1000 600 "$repo/data/result_title_he.png" 350 600
press z
resultShot=""
lastFrame=$(($(Presents) + 6000))        # well past a game's length: it never came
while [ -z "$resultShot" ] && kill -0 "$gamePid" 2>/dev/null && [ "$(Presents)" -lt "$lastFrame" ]; do
    for _ in $(seq 20); do xdotool keydown space; WaitFrames 1; xdotool keyup space; WaitFrames 1; done
    probe=$(capture)
    if [ -n "$probe" ] && regionMatches 1920x1080+0+0 "$probe" "$work/result-expected.png"; then resultShot=$probe; fi
    [ -z "$resultShot" ] && rm -f "$probe"
done
check "a whole game reaches the result screen" test -n "$resultShot"
[ -n "$resultShot" ] && cp "$resultShot" "$work/result.bmp"
else
# ---- one throw: Z, the charge scene, then hammering until the ball has rolled off -------------
# The countdown and the roll are some 550 frames; 700 take the throw into its break scene.
press z
charge=$(capture)
check "Z shows the charge scene" test -n "$charge"
[ -n "$charge" ] && cp "$charge" "$work/charge.bmp"
for _ in $(seq 350); do xdotool keydown space; WaitFrames 1; xdotool keyup space; WaitFrames 1; done
thrown=$(capture)
check "F9 after the throw writes a capture" test -n "$thrown"
if [ -n "$thrown" ] && [ -n "$charge" ]; then
    cp "$thrown" "$work/thrown.bmp"
    check "the throw goes on to another picture" test "$(differingPixels 1920x1080+0+0 "$charge" "$thrown")" -gt 20000
fi
fi

# ---- the score screen shows the points of one game ----------------------------------------------
if [ "$mode" = whole-game ]; then
    press t
    press s
    shot=$(capture)
    if [ -n "$shot" ]; then
        cp "$shot" "$work/score-after.bmp"
        scoreDigits "$work/score-game-expected.png" 799500
        check "the score screen shows 799500" regionMatches 320x48+430+400 "$work/score-after.bmp" "$work/score-game-expected.png"
    else
        fail "the score screen could be captured after the game"
    fi
fi

# ---- Escape ends the program with exit code 0 ------------------------------------------------------
QuitGame
check "Escape ends the game with exit code 0 (got ${gameStatus:-still running})" test "$gameStatus" = 0

# Keep the pictures for a person to look at when asked to.
if [ -n "${BRISK_E2E_KEEP:-}" ]; then mkdir -p "$BRISK_E2E_KEEP" && cp "$work"/*.bmp "$BRISK_E2E_KEEP"/ 2>/dev/null; fi

Finish "end-to-end, $mode${SDL_RENDER_DRIVER:+, on $SDL_RENDER_DRIVER}"
