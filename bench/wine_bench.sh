#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# wine_bench.sh - the Windows build under Wine in a real window (its own Xvfb): frames shown per
# second, and the frame interval median, p99 and maximum, on the title and in the charge scene
# while Space is hammered. The program timestamps its own presents into BRISK_PRESENT_TIMES.
#
#   bench/wine_bench.sh build-windows/brisk2d.exe
#
# Figures only: it never fails on a figure.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
game=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
frames=${WINE_BENCH_FRAMES:-600}
source "$repo/tests/e2e/lib.sh"
times="$work/times"

StartXServer
ln -s "$repo/data" "$work/data"
(cd "$work" && BRISK_PRESENT_TIMES="Z:${times//\//\\}" BRISK_PRESENT_COUNT="Z:${presents//\//\\}" \
    exec "$repo/tests/windows/wine_run.sh" "$game" >"$work/game.log" 2>&1) &
gamePid=$!
window=$(WaitForWindow)
[ -n "$window" ] || { echo "no window"; cat "$work/game.log"; exit 1; }
WaitForPicture                          # mapped and drawing: only then can it take the focus
window=$(WaitForWindow)
xdotool windowfocus --sync "$window"
WaitFrames 120                          # past the start: the title's own frames from here
titleFrom=$(Presents)
WaitFrames "$frames"
titleTo=$(Presents)
press z
chargeFrom=$(Presents)
while [ "$(Presents)" -lt $((chargeFrom + frames)) ]; do
    xdotool keydown space; WaitFrames 1; xdotool keyup space; WaitFrames 1
done
chargeTo=$(Presents)
QuitGame || true                        # Escape ends it: its last frames never come

# One line per stretch: presents per second, interval median, p99 and maximum (ms).
report() {
    local name=$1 from=$2 to=$3 span
    span=$(awk -v from="$from" -v to="$to" 'NR == from + 1 { a = $1 } NR == to { b = $1 } END { print b - a }' "$times")
    awk -v from="$from" -v to="$to" 'NR > from && NR <= to { if (n++) print $1 - last; last = $1 }' "$times" | sort -n |
        awk -v name="$name" -v span="$span" '
            { d[++m] = $1 }
            END {
                p99 = int(m * 0.99 + 0.5); if (p99 < 1) p99 = 1
                printf "%-8s %4d frames  %5.1f presents/s  interval median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n",
                       name, m + 1, m * 1000 / span, d[int((m + 1) / 2)], d[p99], d[m]
            }'
}
echo "== Wine $(wine --version 2>/dev/null), $(basename "$game"), exit $gameStatus"
report title "$titleFrom" "$titleTo"
report charge "$chargeFrom" "$chargeTo"
