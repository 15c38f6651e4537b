#!/usr/bin/env bash
# The real program in a real X server, driven by real key presses.
#   tests/end_to_end.sh path/to/brisk2d-game
# Starts Xvfb, runs the game in a scratch directory that sees the repo's data/, and checks the
# window, captures of the title, score and result screens, a whole game, and Escape's exit code.
# Cleans up the X server and the game whatever happens.
set -u
game=$(realpath "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/brisk2d-e2e.XXXXXX)
title="brisk2D 2.7 with Effekseer"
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

# Holds a key long enough for a frame's snapshot to see it, and releases it before the next press.
press() { xdotool keydown "$1"; sleep 0.08; xdotool keyup "$1"; sleep 0.08; }

# The capture name the game gives for a moment: no padding anywhere.
captureName() { date -d "@$1" +%Y%-m%-d_%-H%-M%-S.bmp; }

# Presses F9 and prints the path of the capture it wrote (empty when none appeared).
capture() {
    local before after name
    before=$(date +%s)
    press F9
    sleep 0.5
    after=$(date +%s)
    for ((t = before; t <= after; t++)); do
        name="$work/capture/$(captureName "$t")"
        if [ -f "$name" ]; then echo "$name"; return; fi
    done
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

# ---- start the X server and the game --------------------------------------------------------
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfbPid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

ln -s "$repo/data" "$work/data"
(cd "$work" && exec "$game" >"$work/game.log" 2>&1) &
gamePid=$!

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
done
check "the window is titled \"$title\"" test -n "$window"
geometry=$(xwininfo -id "${window:-0}" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
check "the window covers 1920x1080 (it is $geometry)" test "$geometry" = 1920x1080
sleep 1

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

# ---- the score screen shows the points of one game ----------------------------------------------
press t
sleep 0.3
press s
sleep 0.3
shot=$(capture)
if [ -n "$shot" ]; then
    cp "$shot" "$work/score-after.bmp"
    scoreDigits "$work/score-game-expected.png" 799500
    check "the score screen shows 799500" regionMatches 320x48+430+400 "$work/score-after.bmp" "$work/score-game-expected.png"
else
    fail "the score screen could be captured after the game"
fi

# ---- Escape ends the program with exit code 0 within a second -----------------------------------
press Escape
status=""
for _ in $(seq 10); do
    if ! kill -0 "$gamePid" 2>/dev/null; then wait "$gamePid"; status=$?; break; fi
    sleep 0.1
done
gamePid=""
check "Escape ends the game within a second with exit code 0 (got ${status:-still running})" test "$status" = 0

# Keep the pictures for a person to look at when asked to.
if [ -n "${BRISK_E2E_KEEP:-}" ]; then mkdir -p "$BRISK_E2E_KEEP" && cp "$work"/*.bmp "$BRISK_E2E_KEEP"/ 2>/dev/null; fi

echo "end-to-end: $failures failed"
[ "$failures" = 0 ]
