#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Runs every libFuzzer program of a fuzz build for the given seconds each, one after another,
# starting from its committed seeds; new inputs it finds stay in build-fuzz/corpus/<name>/.
#   tests/fuzz/run.sh BUILD_DIR SECONDS
set -eu
build=$1 seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# SDL keeps a per-thread error buffer for the life of the process; the test suite knows it too.
export LSAN_OPTIONS=suppressions=$here/../lsan.supp:print_suppressions=0
# A request no system could meet fails as malloc fails outside the sanitizer; the readers handle it.
export ASAN_OPTIONS=allocator_may_return_null=1
found=0
for program in "$build"/tests/fuzz/*_fuzz; do
    [ -x "$program" ] || continue
    found=1
    name=$(basename "$program")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    echo "== $name for ${seconds}s"
    "$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$corpus/" "$corpus" "$here/${name}_seeds"
done
[ "$found" = 1 ] || echo "no fuzz targets built"
