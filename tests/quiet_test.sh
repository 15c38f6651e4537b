#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# What the real program prints on stderr when its files are not right, under a real X server.
#   tests/quiet_test.sh path/to/build/brisk2d-game path/to/libpresent_counter.so
# 1. A data/ whose title.png is damaged: the title draws it twice a frame, so the game tries it
#    some 1800 times in the 15 s it plays; stderr holds exactly one line, naming the file.
# 2. No data/ anywhere (the program copied where nothing lies beside it): stderr holds exactly the
#    start-up line saying where the game looked, however often its files are tried.
# 3. The damaged PNG again, with stderr a pipe nobody reads: the line is lost, not the game.
# All runs must go on drawing and end with code 0 on Escape.
set -u
game=$(realpath "$1")
counter=$(realpath "$2")
name=$(basename "$game")
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"

# Runs the program in a directory for some seconds after its first picture (or, with nothing to
# draw but a caption, after its window), then Escape; its stderr lands in $work/<label>.err.
Play() {
    local label=$1 program=$2 directory=$3 seconds=$4 pictures=$5
    (cd "$directory" && exec env SDL_AUDIODRIVER=dummy "$program" >"$work/$label.out" 2>"$work/$label.err") &
    gamePid=$!
    check "$label: the window opens" test -n "$(WaitForWindow)"
    [ "$pictures" = pictures ] && check "$label: the game draws" WaitForPicture
    sleep "$seconds"
    local shot="" try
    for try in 1 2 3; do                # a loaded machine may answer F9 after the helper's wait
        shot=$(capture "$directory")
        [ -n "$shot" ] && break
        sleep 1
        shot=$(ls "$directory"/capture/*.bmp 2>/dev/null | head -n1)
        [ -n "$shot" ] && break
    done
    check "$label: the game still runs its frames (F9 writes a capture)" test -n "$shot"
    [ -n "$shot" ] && cp "$shot" "$work/$label.bmp"
    QuitGame
    check "$label: Escape ends it with code 0 (got ${gameStatus:-still running})" test "$gameStatus" = 0
    sed 's/^/    stderr: /' "$work/$label.err"
}

StartXServer

# ---- 1. one damaged PNG -------------------------------------------------------------------------
mkdir -p "$work/damaged/data"
for file in "$repo"/data/*; do ln -s "$file" "$work/damaged/data/"; done
rm "$work/damaged/data/title.png"
head -c "$(($(stat -c %s "$repo/data/title.png") / 2))" "$repo/data/title.png" >"$work/damaged/data/title.png"
Play damaged "$game" "$work/damaged" 15 pictures
check "damaged: one line on stderr" test "$(wc -l <"$work/damaged.err")" = 1
check "damaged: it names the file and why" grep -qE "^$name: cannot load data/title.png: .+" "$work/damaged.err"
if [ -f "$work/damaged.bmp" ]; then
    composite "$work/buttons-expected.png" "$repo/data/game_start.png" 480 700 "$repo/data/high_score.png" 1060 700
    check "damaged: the title's buttons show on the grey where its background would be" \
        regionMatches 1440x300+480+700 "$work/damaged.bmp" "$work/buttons-expected.png"
fi

# ---- 2. no data/ anywhere -----------------------------------------------------------------------
mkdir -p "$work/bare/bin" "$work/bare/run"
cp "$game" "$work/bare/bin/"
Play bare "$work/bare/bin/$name" "$work/bare/run" 3 caption
check "bare: one line on stderr" test "$(wc -l <"$work/bare.err")" = 1
check "bare: it says where the game looked" \
    grep -qF "$name: no data directory (looked in $work/bare/bin/data, $work/bare/share/brisk2d/data, $work/bare/run/data, $work/bare/data)" "$work/bare.err"

# ---- 3. stderr a pipe whose reader has gone -----------------------------------------------------
exec {closed}> >(exit 0)
wait $!                                 # the reader has ended: a write to the pipe now fails
rm -f "$presents"
(cd "$work/damaged" && exec env SDL_AUDIODRIVER=dummy BRISK_PRESENT_COUNT="$presents" LD_PRELOAD="$counter" \
    "$game" >/dev/null 2>&$closed) &
gamePid=$!
exec {closed}>&-
# The title's line is due in the first frame; thirty frames later the game must still be there.
until [ "$(Presents)" -ge 30 ]; do GameRuns || break; sleep 0.05; done
check "closed stderr: the game goes on past its line" GameRuns
QuitGame
check "closed stderr: Escape ends it with code 0 (got ${gameStatus:-still running})" test "$gameStatus" = 0

if [ -n "${BRISK_E2E_KEEP:-}" ]; then mkdir -p "$BRISK_E2E_KEEP" && cp "$work"/*.bmp "$BRISK_E2E_KEEP"/ 2>/dev/null; fi
Finish quiet
