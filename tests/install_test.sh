#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The game started from anywhere, installed, and packaged, each run under a real X server.
#   tests/install_test.sh path/to/build/brisk2d-game
# 1. The build's program, started in an empty directory, finds the repository's data/.
# 2. `cmake --install` of that build into a scratch root (as `make install DESTDIR=... PREFIX=/usr`
#    does), then <root>/usr/games/brisk2d from another empty directory, its sound mixed into a
#    file by SDL's disk audio driver; the installed desktop entry, metainfo and manual page are
#    checked by the tools a distribution checks them with.
# 3. The .deb built by CPack: lintian has nothing to say about it (not even at -I), and
#    unpacked with dpkg-deb -x it runs the same way.
# Each run must show the title (an F9 capture, which lands in the directory the game runs in),
# print nothing on stderr, and end with code 0 on Escape.
set -u
game=$(realpath "$1")
build=$(dirname "$game")
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"
appId=org.brisk2d.brisk2d

composite "$work/title-expected.png" "$repo/data/title.png" 0 0 \
    "$repo/data/game_start.png" 480 700 "$repo/data/high_score.png" 1060 700

# Plays the title from an empty directory: label, program, directory, then extra environment.
# Leaves the window id in $window and the capture at $work/<label>.bmp.
PlayTitle() {
    local label=$1 program=$2 directory=$3; shift 3
    mkdir -p "$directory"
    (cd "$directory" && exec env "$@" "$program" >"$work/$label.out" 2>"$work/$label.err") &
    gamePid=$!
    window=$(WaitForWindow)
    check "$label: the window opens" test -n "$window"
    check "$label: the game draws" WaitForPicture
    window=$(WaitForWindow)
    local shot
    shot=$(capture "$directory")
    check "$label: F9 writes one capture into $directory/capture" \
        test -n "$shot" -a "$(ls "$directory/capture" 2>/dev/null | wc -l)" = 1
    if [ -n "$shot" ]; then
        cp "$shot" "$work/$label.bmp"
        check "$label: the title background shows" regionMatches 1920x600+0+60 "$work/$label.bmp" "$work/title-expected.png"
        check "$label: the start and score buttons show" regionMatches 1440x300+480+700 "$work/$label.bmp" "$work/title-expected.png"
    fi
}

# Escape, then the exit code and an empty stderr.
Quit() {
    local label=$1
    QuitGame
    check "$label: Escape ends it with code 0 (got ${gameStatus:-still running})" test "$gameStatus" = 0
    # SDL's disk audio driver announces itself; that is the test's doing, not the game's.
    grep -v -e 'SDL disk i/o audio driver' -e 'Writing to file' "$work/$label.err" >"$work/$label.game-err"
    check "$label: nothing on stderr" test ! -s "$work/$label.game-err"
    sed 's/^/    stderr: /' "$work/$label.game-err"
}

# Largest absolute sample in a file of signed 16-bit samples.
PeakSample() {
    od -An -v -td2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}

StartXServer

# ---- 1. the build's program from an empty directory ---------------------------------------------
PlayTitle build "$game" "$work/from-build" SDL_AUDIODRIVER=dummy
check "build: the window carries the ball as its 256x256 icon" \
    bash -c "xprop -id '${window:-0}' -len 8 _NET_WM_ICON 2>/dev/null | grep -q 'Icon (256 x 256)'"
Quit build

# ---- 2. installed under a scratch root, run from another empty directory ------------------------
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1
check "cmake --install into $root succeeds" test $? = 0
check "the program is installed as usr/games/brisk2d" test -x "$root/usr/games/brisk2d"
check "the desktop entry validates" desktop-file-validate "$root/usr/share/applications/$appId.desktop"
check "the desktop entry starts /usr/games/brisk2d" \
    grep -qx 'Exec=/usr/games/brisk2d' "$root/usr/share/applications/$appId.desktop"
# appstreamcli passes a file with pedantic notes; any line it prints besides its verdict is one.
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/$appId.metainfo.xml" >"$work/appstream.out" 2>&1
check "the metainfo validates with nothing to note, even pedantic" \
    test $? = 0 -a -z "$(grep -v -e 'Validation was successful' -e '^$' "$work/appstream.out")"
sed 's/^/    appstreamcli: /' "$work/appstream.out"
check "the manual page renders in section 6" \
    bash -c "man -l '$root/usr/share/man/man6/brisk2d.6.gz' 2>&1 | grep -q '^BRISK2D(6)'"
for size in 16 32 48 64 128 256; do
    check "a ${size}x${size} icon is installed" \
        test "$(identify -format %wx%h "$root/usr/share/icons/hicolor/${size}x${size}/apps/$appId.png" 2>/dev/null)" = "${size}x${size}"
done
PlayTitle installed "$root/usr/games/brisk2d" "$work/from-install" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/installed.raw"
Quit installed
peak=$(PeakSample "$work/installed.raw")
check "installed: the title music is mixed (peak sample $peak)" test "$peak" -gt 1000

# ---- 3. the .deb, unpacked into a scratch root --------------------------------------------------
cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1
deb=$(ls "$work"/package/brisk2d_*.deb 2>/dev/null | head -n1)
check "cpack builds a .deb" test -n "$deb"
depends=$(dpkg-deb -f "${deb:-/dev/null}" Depends 2>/dev/null)
for package in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 fonts-noto-cjk libc6 libstdc++6; do
    check "the .deb depends on $package" grep -qw -- "$package" <<<"$depends"
done
# Clean means no tag at all; lintian's own note about running as root is not about the package.
lintian -I --tag-display-limit 0 "${deb:-/dev/null}" 2>&1 | grep -v 'running with root privileges' >"$work/lintian.out"
check "lintian -I finds nothing in the .deb" test -n "$deb" -a ! -s "$work/lintian.out"
sed 's/^/    lintian: /' "$work/lintian.out"
dpkg-deb -x "${deb:-/dev/null}" "$work/deb-root" 2>/dev/null
PlayTitle deb "$work/deb-root/usr/games/brisk2d" "$work/from-deb" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/deb.raw"
Quit deb
peak=$(PeakSample "$work/deb.raw")
check "deb: the title music is mixed (peak sample $peak)" test "$peak" -gt 1000

if [ -n "${BRISK_E2E_KEEP:-}" ]; then mkdir -p "$BRISK_E2E_KEEP" && cp "$work"/*.bmp "$BRISK_E2E_KEEP"/ 2>/dev/null; fi
Finish install
