#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# play_bench.sh - plays the real program in a real window under its own Xvfb, by scripted key
# presses (xdotool), with bench/present_probe.cpp preloaded to timestamp every present.
#
#   bench/play_bench.sh GAME [OTHER_GAME]
#
# Prints, per program: the time from launch to the first present (median of PLAY_BENCH_STARTS
# starts, 5 by default) and the start-up calls on the way; then, over PLAY_BENCH_GAMES whole games
# (1 by default: Z, Space hammered through five throws, the result, T, S, T, Escape) the frame
# interval median, p99 and maximum, the longest interval where each scene first appears, the
# charge scene's frames per second, the process CPU per charge frame and the peak resident set.
# The games are played on each screen size of PLAY_BENCH_SCREENS ("1920x1080 3840x2160" by
# default, each its own Xvfb; the starts on the first). With a second program (say, a build of
# an older commit) the runs of the two alternate, so both meet the same machine load.
# Figures only: it never fails on a figure. PLAY_BENCH_KEEP=DIR keeps the probe's records there.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
games=()
for game in "$@"; do games+=("$(cd "$(dirname "$game")" && pwd)/$(basename "$game")"); done
[ ${#games[@]} -ge 1 ] || { echo "usage: $0 GAME [OTHER_GAME]" >&2; exit 2; }
probe=${PLAY_BENCH_PROBE:-$(dirname "${games[0]}")/bench/libpresent_probe.so}
starts=${PLAY_BENCH_STARTS:-5}
rounds=${PLAY_BENCH_GAMES:-1}
read -r -a screens <<<"${PLAY_BENCH_SCREENS:-1920x1080 3840x2160}"
source "$here/../tests/e2e/lib.sh"
results="$work/results"
mkdir -p "$results"

# Waits up to $2 seconds for the file $1 to exist.
waitForFile() {
    local file=$1 limit=$2
    for ((t = 0; t < limit * 20; t++)); do [ -s "$file" ] && return 0; sleep 0.05; done
    return 1
}

# The scene the probe last saw presented (-1 before the first present).
scene() { cat "$1.scene" 2>/dev/null || echo -1; }

# Waits up to $3 seconds for the scene $2 in the run recorded at $1.
waitForScene() {
    local out=$1 wanted=$2 limit=$3
    for ((t = 0; t < limit * 20; t++)); do [ "$(scene "$out")" = "$wanted" ] && return 0; sleep 0.05; done
    return 1
}

# Launches a program with the probe from its own checkout (where its data/ is); sets gamePid.
launch() {
    local game=$1 out=$2 root offset timer score
    root=$(dirname "$(dirname "$game")")
    offset=$(nm "$game" | awk '$3 == "currentScene" { print $1 }')
    timer=$(nm "$game" | awk '$3 == "chargeTimer" { print $1 }')
    score=$(nm "$game" | awk '$3 == "score" { print $1 }')
    rm -f "$out" "$out.first" "$out.scene"
    cd "$root"
    BRISK_PROBE_OUT=$out BRISK_PROBE_T0=${EPOCHREALTIME/./}000 BRISK_PROBE_SCENE_OFFSET=$offset \
        BRISK_PROBE_TIMER_OFFSET=$timer BRISK_PROBE_SCORE_OFFSET=$score \
        LD_PRELOAD=$probe "$game" >"$out.log" 2>&1 &
    gamePid=$!
    cd - >/dev/null
}

# One start: launch, wait for the first present, close the window.
startOnce() {
    local game=$1 out=$2
    launch "$game" "$out"
    waitForFile "$out.first" 20 || echo "  (no present within 20 s)"
    kill -TERM "$gamePid" 2>/dev/null || true
    wait "$gamePid" 2>/dev/null || true
    gamePid=""
}

# One whole game by keys, then the menus, then Escape.
gameOnce() {
    local game=$1 out=$2
    launch "$game" "$out"
    waitForFile "$out.first" 20 || echo "  (no present within 20 s)"
    sleep 1
    press z
    for ((t = 0; t < 3000; t++)); do
        [ "$(scene "$out")" = 4 ] && break
        xdotool keydown space; sleep 0.03; xdotool keyup space; sleep 0.03
    done
    sleep 1.5
    press t; waitForScene "$out" 0 10 || true; sleep 1
    press s; waitForScene "$out" 7 10 || true; sleep 1.5
    press t; waitForScene "$out" 0 10 || true; sleep 0.5
    press Escape
    for ((t = 0; t < 200; t++)); do kill -0 "$gamePid" 2>/dev/null || break; sleep 0.05; done
    kill -TERM "$gamePid" 2>/dev/null || true
    wait "$gamePid" 2>/dev/null || true
    gamePid=""
}

for s in "${!screens[@]}"; do
    if [ -n "$xvfbPid" ]; then kill "$xvfbPid"; wait "$xvfbPid" 2>/dev/null || true; fi
    StartXServer "${screens[$s]}"
    if [ "$s" = 0 ]; then
        for ((k = 1; k <= starts; k++)); do
            for g in "${!games[@]}"; do startOnce "${games[$g]}" "$results/start-$g-$k"; done
        done
    fi
    for ((k = 1; k <= rounds; k++)); do
        for g in "${!games[@]}"; do gameOnce "${games[$g]}" "$results/game-$s-$g-$k"; done
    done
done

[ -n "${PLAY_BENCH_KEEP:-}" ] && mkdir -p "$PLAY_BENCH_KEEP" && cp "$results"/* "$PLAY_BENCH_KEEP"/
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared: figures are noisy)"
for g in "${!games[@]}"; do
    for s in "${!screens[@]}"; do
        starting=()
        [ "$s" = 0 ] && starting=("$results/start-$g-"*)
        echo "-- screen ${screens[$s]}"
        python3 "$here/play_report.py" "${games[$g]}" "${starting[@]}" -- "$results/game-$s-$g-"*
    done
done
