#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs the Debian packages that building, running and testing brisk2D need.
# Idempotent: installs only what is missing. As root it installs; otherwise it uses sudo when
# it can, or prints the exact apt-get line and stops.
#   scripts/setup.sh            build, run and test packages
#   scripts/setup.sh assets     the asset generator's tools as well
#   scripts/setup.sh fuzz       clang with libFuzzer and ThreadSanitizer as well
#   scripts/setup.sh windows    the MinGW-w64 cross compilers and Wine as well (make windows, make test),
#                               NSIS for the installer and the tools its test reads the result with
set -eu

packages=(
  g++ cmake make ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev libmpg123-dev libpng-dev libx11-dev libxtst-dev
  fonts-noto-cjk
  nlohmann-json3-dev libimgui-dev
  googletest libgtest-dev
  xvfb xdotool x11-utils imagemagick openbox xterm weston python3
  libgl1-mesa-dri libegl1 libgles2
  desktop-file-utils appstream dpkg-dev lintian man-db
)
if [ "${1:-}" = assets ]; then
  packages+=(librsvg2-bin python3 python3-numpy lame fonts-dejavu-core icoutils)
fi
if [ "${1:-}" = windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
             libz-mingw-w64-dev wine wine64 patch xz-utils
             nsis icoutils liblnk-utils)
fi
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi

# One query for the whole list: a package dpkg has never heard of is simply not listed.
missing=()
installed=" $(dpkg-query -W -f='${Package}:${db:Status-Status} ' "${packages[@]}" 2>/dev/null || true)"
for package in "${packages[@]}"; do
  [[ "$installed" == *" $package:installed "* ]] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo)
else
  echo "setup: these packages are missing; install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt-get or dpkg (an update running in the background) is waited for, not a failure.
lockWait=(-o DPkg::Lock::Timeout=1800 -o Acquire::Lock::Timeout=1800)
echo "setup: if another apt-get or dpkg is running, this waits for it to finish (at most 30 minutes)"
"${run[@]}" apt-get "${lockWait[@]}" update -q
"${run[@]}" apt-get "${lockWait[@]}" install -y -q --no-install-recommends "${missing[@]}"
