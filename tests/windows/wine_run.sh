#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Runs a Windows program under Wine in the Wine prefix beside it (its build's), made on first use (once per
# `make test`, which removes it first) and shared by every case after it; a lock keeps parallel
# cases from making it twice.
#   tests/windows/wine_run.sh program.exe [arguments]
set -eu
prefix=${BRISK_WINE_PREFIX:-$(cd "$(dirname "$1")" && pwd)/wine-prefix}
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
# No Mono or Gecko installer dialogs: the programs need neither. No ALSA or PulseAudio either:
# their complaints about a machine without a sound card would fill stderr (and PulseAudio's
# client leaves its files in the home), and the programs play silently then.
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
mkdir -p "$(dirname "$prefix")"
(
    flock 9
    if [ ! -f "$prefix/.made" ]; then
        rm -rf "$prefix"
        wineboot --init >/dev/null 2>&1
        wineserver --wait
        touch "$prefix/.made"
    fi
) 9>"$prefix.lock"
exec wine "$@"
