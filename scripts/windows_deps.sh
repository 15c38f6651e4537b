#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Cross-builds the libraries the Windows programs link (SDL2, SDL2_image, SDL2_mixer, SDL2_ttf,
# libpng, mpg123, FreeType, GoogleTest, Dear ImGui's sources) from Debian's source packages, at the
# same upstream versions the Linux build links, into a cache outside the clone. The cache is keyed
# by those versions and by this script, so only the first build on a machine pays for it.
#   scripts/windows_deps.sh            builds what is missing, prints the prefix on the last line
#   scripts/windows_deps.sh --prefix   prints the prefix the current versions would use
# Nothing comes from anywhere but Debian's archive (apt-get source, with lists of our own).
set -euo pipefail

host=x86_64-w64-mingw32
here=$(cd "$(dirname "$0")/.." && pwd)
cacheRoot=${BRISK_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brisk2d/windows}

# Each source package, and the installed package whose version the Linux build links.
sources=(
  "libsdl2 libsdl2-dev"
  "libsdl2-image libsdl2-image-dev"
  "libsdl2-mixer libsdl2-mixer-dev"
  "libsdl2-ttf libsdl2-ttf-dev"
  "libpng1.6 libpng-dev"
  "mpg123 libmpg123-dev"
  "freetype libfreetype-dev"
  "googletest googletest"
  "imgui libimgui-dev"
)

upstreamOf() { local v=${1#*:}; v=${v%-*}; echo "${v%%+*}"; }

declare -A wanted
keyText=$(cat "$0" "$here/cmake/mingw-w64.cmake" | sha256sum | cut -c1-12)
for pair in "${sources[@]}"; do
  read -r source linuxPackage <<<"$pair"
  version=$(dpkg-query -W -f='${Version}' "$linuxPackage" 2>/dev/null) || {
    echo "windows_deps: $linuxPackage is not installed; run scripts/setup.sh first" >&2; exit 1; }
  wanted[$source]=$(upstreamOf "$version")
  keyText+=" $source-${wanted[$source]}"
done
key=$(echo "$keyText" | sha256sum | cut -c1-16)
prefix=$cacheRoot/$key/prefix
if [ "${1:-}" = --prefix ]; then echo "$prefix"; exit 0; fi
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

work=$cacheRoot/$key/work
apt=$cacheRoot/apt
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources"
jobs=$(nproc)
started=$(date +%s)
step() { echo "windows_deps: $* ($(( $(date +%s) - started )) s)" >&2; }

# The system's own archive entries, as source entries, in lists of our own: /etc/apt is not touched.
aptOptions=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
            -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
: >"$apt/sources/debian.sources"
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  sed -e 's/^Types:.*/Types: deb-src/' "$file" >>"$apt/sources/debian.sources"
  echo >>"$apt/sources/debian.sources"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt/sources/debian.list"
fi
step "reading Debian's source lists"
apt-get "${aptOptions[@]}" update -qq

# The newest source version of the package whose upstream version matches (a security
# release's .dsc may be gone from the lists while an earlier one with the same upstream is there).
fetch() {
  local source=$1 upstream=$2 version
  version=$(apt-cache "${aptOptions[@]}" showsrc "$source" | sed -n 's/^Version: //p' |
            while read -r v; do [ "$(upstreamOf "$v")" = "$upstream" ] && echo "$v"; done |
            sort -V -r | head -n 1)
  [ -n "$version" ] || { echo "windows_deps: no source of $source $upstream in Debian's lists" >&2; exit 1; }
  mkdir -p "$work/$source"
  (cd "$work/$source" && apt-get "${aptOptions[@]}" source --download-only -qq "$source=$version" >/dev/null 2>&1 ||
   ls ./*.orig.tar.* >/dev/null 2>&1)
  unpackSource "$work/$source"
}

# The orig tarball, the debian tarball over it and Debian's patches in series order; done by hand,
# since dpkg-source stops on a signature file the archive no longer has.
unpackSource() {
  local dir=$1 orig debian component name
  orig=$(ls "$dir"/*.orig.tar.* | grep -v '\.asc$' | head -n 1)
  debian=$(ls "$dir"/*.debian.tar.* 2>/dev/null | head -n 1 || true)
  mkdir -p "$dir/src"
  tar -xf "$orig" -C "$dir/src" --strip-components=1
  for component in "$dir"/*.orig-*.tar.*; do      # further upstream tarballs, each in its folder
    [ -f "$component" ] && [ "${component%.asc}" = "$component" ] || continue
    name=${component##*.orig-}; name=${name%%.tar.*}
    mkdir -p "$dir/src/$name"
    tar -xf "$component" -C "$dir/src/$name" --strip-components=1
  done
  if [ -n "$debian" ]; then
    tar -xf "$debian" -C "$dir/src"
    if [ -f "$dir/src/debian/patches/series" ]; then
      grep -v -e '^#' -e '^[[:space:]]*$' "$dir/src/debian/patches/series" | while read -r patch options; do
        patch -d "$dir/src" -s -f ${options:--p1} <"$dir/src/debian/patches/$patch"
      done
    fi
  fi
}

toolchain=$here/cmake/mingw-w64.cmake
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=
export CC=$host-gcc-posix CXX=$host-g++-posix
configureFlags=(--host=$host --prefix="$prefix" --enable-shared --disable-static
                CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib")
# Each step's output goes to a log in its source folder; a failed step shows the end of its log.
logged() {
  local log=$1; shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "windows_deps: failed: $* (log: $log)" >&2; exit 1; }
}
cmakeBuild() {
  local dir=$1; shift
  logged "$dir/configure.log" cmake -S "$dir" -B "$dir/build-windows" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRISK_WINDOWS_DEPS="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON "$@"
  logged "$dir/build.log" cmake --build "$dir/build-windows" -j "$jobs"
  logged "$dir/install.log" cmake --install "$dir/build-windows"
}
autoBuild() {
  local dir=$1; shift
  cd "$dir"
  logged configure.log ./configure "${configureFlags[@]}" "$@"
  logged build.log make -j "$jobs"
  logged install.log make install
  cd - >/dev/null
}

for pair in "${sources[@]}"; do
  read -r source _ <<<"$pair"
  step "fetching $source ${wanted[$source]}"
  fetch "$source" "${wanted[$source]}"
done

# zlib comes from Debian's own MinGW package; the libraries find it in the prefix.
cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$prefix/include/" 2>/dev/null || mkdir -p "$prefix/include"
cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$prefix/include/"
mkdir -p "$prefix/lib" "$prefix/bin"
cp /usr/$host/lib/libz.a "$prefix/lib/"

step "building libpng"
autoBuild "$work/libpng1.6/src" --without-binconfigs
step "building mpg123"
autoBuild "$work/mpg123/src" --with-audio=dummy --with-default-audio=dummy --disable-modules
step "building FreeType"
autoBuild "$work/freetype/src" --with-zlib=no --with-png=no --with-harfbuzz=no --with-bzip2=no --with-brotli=no
step "building SDL2"
autoBuild "$work/libsdl2/src"
step "building SDL2_image"
cmakeBuild "$work/libsdl2-image/src" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
step "building SDL2_mixer"
cmakeBuild "$work/libsdl2-mixer/src" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=OFF -DSDL2MIXER_MP3_MPG123=ON -DSDL2MIXER_DEPS_SHARED=OFF
step "building SDL2_ttf"
cmakeBuild "$work/libsdl2-ttf/src" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
step "building GoogleTest"
cmakeBuild "$work/googletest/src" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF -Dgtest_force_shared_crt=ON
step "placing Dear ImGui's sources"
mkdir -p "$prefix/src"
cp -r "$work/imgui/src" "$prefix/src/imgui"
# nlohmann's JSON is headers only, the same on every system: the Linux package's copy serves.
cp -r /usr/include/nlohmann "$prefix/include/"

# What each library is released under goes beside it into the Windows package.
mkdir -p "$prefix/licenses"
for pair in "${sources[@]}"; do
  read -r source _ <<<"$pair"
  cp "$work/$source/src/debian/copyright" "$prefix/licenses/$source.txt" 2>/dev/null || true
done
rm -rf "$work"
touch "$prefix/.complete"
step "done"
echo "$prefix"
