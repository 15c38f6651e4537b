#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Runs every libFuzzer program of a fuzz build for the given seconds each, one after another,
# starting from its committed seeds, with its dictionary; new inputs it finds stay in
# build-fuzz/corpus/<name>/. A crash, leak, undefined behaviour, out-of-memory or timeout ends that
# target's run: the input is saved in build-fuzz/findings/ and copied into the target's seed folder,
# so that `make test` replays it from then on, and the script exits non-zero after all targets ran.
# An input slower than 10 s (libFuzzer's slow unit) is not a failure, but becomes a seed the same
# way, so that it is replayed and looked at instead of lying forgotten in the findings.
#   tests/fuzz/run.sh BUILD_DIR SECONDS [TARGET]    (one target only, e.g. image_decode_fuzz)
set -u
build=$1 seconds=$2 only=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# SDL keeps a per-thread error buffer for the life of the process; the test suite knows it too.
export LSAN_OPTIONS=suppressions=$here/../lsan.supp:print_suppressions=0
# A request no system could meet fails as malloc fails outside the sanitizer; the readers handle it.
export ASAN_OPTIONS=allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# An input may use at most this much memory, in all and in one allocation, and this much time.
# The biggest images the loader accepts (64 megapixels) need about 900 MB on their way through,
# and under the sanitizers, on a busy machine, over a minute: the limit is for hangs.
limits=(-rss_limit_mb=2560 -malloc_limit_mb=1024 -timeout=300)
found=0 failed=()
mkdir -p "$build/findings"
for program in "$build"/tests/fuzz/*_fuzz; do
    [ -x "$program" ] || continue
    found=1
    name=$(basename "$program")
    [ -z "$only" ] || [ "$name" = "$only" ] || continue
    corpus="$build/corpus/$name"
    artifacts="$build/findings/$name"
    mkdir -p "$corpus" "$artifacts"
    dictionary=()
    [ -f "$here/$name.dict" ] && dictionary=(-dict="$here/$name.dict")
    echo "== $name for ${seconds}s"
    "$program" -max_total_time="$seconds" -print_final_stats=1 "${limits[@]}" "${dictionary[@]}" \
        -artifact_prefix="$artifacts/" "$corpus" "$here/${name}_seeds"
    status=$?
    for input in "$artifacts"/slow-unit-*; do
        [ -f "$input" ] || continue
        mv "$input" "$here/${name}_seeds/found-$(basename "$input")"
        echo "== $name: slow input saved as tests/fuzz/${name}_seeds/found-$(basename "$input")"
    done
    if [ "$status" -ne 0 ]; then
        failed+=("$name")
        for input in "$artifacts"/*; do
            [ -f "$input" ] || continue
            cp "$input" "$here/${name}_seeds/found-$(basename "$input")"
            echo "== $name: saved $input as tests/fuzz/${name}_seeds/found-$(basename "$input")"
        done
    fi
done
[ "$found" = 1 ] || { echo "no fuzz targets built"; exit 1; }
if [ ${#failed[@]} -gt 0 ]; then
    echo "== findings in: ${failed[*]}" >&2
    exit 1
fi
echo "== no findings"
