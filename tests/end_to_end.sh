#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The real program in a real X server, driven by real key presses.
#   tests/end_to_end.sh path/to/brisk2d-game
# Starts Xvfb, runs the game in a scratch directory that sees the repo's data/, and checks the
# window, captures of the title, score and result screens, a whole game, and Escape's exit code.
# Cleans up the X server and the game whatever happens.
set -u
game=$(realpath "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"

# ---- start the X server and the game --------------------------------------------------------
StartXServer
ln -s "$repo/data" "$work/data"
(cd "$work" && exec "$game" >"$work/game.log" 2>&1) &
gamePid=$!

window=$(WaitForWindow)
check "the window is titled \"$title\"" test -n "$window"
check "the game draws its first picture" WaitForPicture
window=$(WaitForWindow)
geometry=$(xwininfo -id "${window:-0}" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
check "the window covers 1920x1080 (it is $geometry)" test "$geometry" = 1920x1080

# ---- title ----------------------------------------------------------------------------------
shot=$(capture)
check "F9 on the title writes one capture named by the local time" test -n "$shot"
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
sleep 0.3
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
sleep 0.3

# ---- a whole game: Z, then hammer Space through five throws ----------------------------------
# A game is some 2700 frames, whatever the hammering. Where frames are so slow that it would
# take many minutes (OpenGL rasterised on a loaded CPU), the game is skipped, and the run says so.
latency=$(captureLatency)
echo "# F9 is answered with a capture in ${latency} s"
if awk -v l="$latency" 'BEGIN { exit !(l > 0.6) }'; then
    echo "SKIP - a whole game: this machine draws too slowly for one here (F9 took ${latency} s)"
    skipped=1
else
press z
deadline=$((SECONDS + 240))
resultShot=""
while [ $SECONDS -lt $deadline ]; do
    for _ in $(seq 20); do xdotool keydown space; sleep 0.04; xdotool keyup space; sleep 0.04; done
    # The result screen's buttons stand where no other scene draws them.
    probe=$(capture)
    if [ -n "$probe" ]; then
        composite "$work/result-expected.png" "$repo/data/result.png" 0 0 \
            "$repo/data/result_retry_he.png" 1000 600 "$repo/data/result_title_he.png" 350 600
        if regionMatches 1920x1080+0+0 "$probe" "$work/result-expected.png"; then resultShot=$probe; break; fi
        rm -f "$probe"
    fi
done
check "a whole game reaches the result screen" test -n "$resultShot"
[ -n "$resultShot" ] && cp "$resultShot" "$work/result.bmp"
fi

# ---- the score screen shows the points of one game ----------------------------------------------
press t
sleep 0.3
press s
sleep 0.3
shot=$(capture)
if [ -n "${skipped:-}" ]; then
    :
elif [ -n "$shot" ]; then
    cp "$shot" "$work/score-after.bmp"
    scoreDigits "$work/score-game-expected.png" 799500
    check "the score screen shows 799500" regionMatches 320x48+430+400 "$work/score-after.bmp" "$work/score-game-expected.png"
else
    fail "the score screen could be captured after the game"
fi

# ---- Escape ends the program with exit code 0 within a second -----------------------------------
QuitGame
check "Escape ends the game within a second with exit code 0 (got ${gameStatus:-still running})" test "$gameStatus" = 0

# Keep the pictures for a person to look at when asked to.
if [ -n "${BRISK_E2E_KEEP:-}" ]; then mkdir -p "$BRISK_E2E_KEEP" && cp "$work"/*.bmp "$BRISK_E2E_KEEP"/ 2>/dev/null; fi

Finish "end-to-end${SDL_RENDER_DRIVER:+ on $SDL_RENDER_DRIVER}" || exit 1
[ -z "${skipped:-}" ] || exit 77
