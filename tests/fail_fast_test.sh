#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The end-to-end script given a game that cannot start (no video driver it knows): the script must
# end by itself, failing, with what the game printed, instead of waiting on a window that never
# comes (xwininfo without a window id waits for a mouse click, for ever).
#   tests/fail_fast_test.sh path/to/brisk2d-game path/to/libpresent_counter.so
set -u
game=$(realpath "$1")
counter=$(realpath "$2")
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"

for mode in whole-game one-throw; do
    SDL_VIDEODRIVER=nowhere bash "$repo/tests/end_to_end.sh" "$game" "$counter" "$mode" >"$work/$mode.log" 2>&1
    status=$?
    check "$mode: the script fails (exit code $status)" test "$status" != 0
    check "$mode: it says the game ended and what it printed" grep -q 'FAIL - the game runs.*cannot open a display' "$work/$mode.log"
    check "$mode: nothing after that was tried" bash -c "! grep -q 'F9 on the title' '$work/$mode.log'"
done

Finish "end-to-end fails fast"
