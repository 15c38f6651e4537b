#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Packs the Windows build as a player gets it: brisk2d-VERSION-win64.zip (one folder to unpack
# anywhere) and brisk2d-VERSION-win64-setup.exe (NSIS), both in the build directory. Run from
# the source tree by the build's windows-package target:
#   packaging/windows/make_package.sh BUILD_DIR VERSION GAME.exe EDITOR.exe DLL...
set -eu
build=$1 version=$2
shift 2
name=brisk2d-$version-win64
stage=$build/package/$name
here=packaging/windows
rm -rf "$build/package" "$build/$name.zip" "$build/$name-setup.exe"
mkdir -p "$stage/licenses"

# The programs and every DLL they load, without their debug symbols.
cp "$@" "$stage/"
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll

cp -r data "$stage/data"
cp -r "$build/fonts" "$stage/fonts"

# The game's own licence, and each library's as Debian ships it for the source it was built from.
cp LICENSE "$stage/LICENSE.txt"
deps=$(sed -n 's/^BRISK_WINDOWS_DEPS:PATH=//p' "$build/CMakeCache.txt")
licence() { cp "$1" "$stage/licenses/$2.txt"; }
licence "$deps/licenses/libsdl2.txt" SDL2
licence "$deps/licenses/libsdl2-image.txt" SDL2_image
licence "$deps/licenses/libsdl2-mixer.txt" SDL2_mixer
licence "$deps/licenses/libsdl2-ttf.txt" SDL2_ttf
licence "$deps/licenses/freetype.txt" FreeType
licence "$deps/licenses/mpg123.txt" mpg123
licence "$deps/licenses/imgui.txt" DearImGui
licence /usr/share/doc/libpng16-16/copyright libpng
licence /usr/share/doc/libz-mingw-w64/copyright zlib
licence /usr/share/doc/nlohmann-json3-dev/copyright nlohmann-json
licence /usr/share/doc/mingw-w64-x86-64-dev/copyright MinGW-w64-runtime
licence /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright GCC-runtime
licence /usr/share/common-licenses/GPL-3 GPL-3          # the GCC runtime's exception is to this licence

# Windows line ends, so that any editor shows the lines.
sed "s/@VERSION@/$version/g; s/\$/\r/" "$here/README.txt.in" >"$stage/README.txt"

(cd "$build/package" && cmake -E tar cf "../$name.zip" --format=zip "$name")

# The installer removes exactly what it put there: its list of files and folders, deepest first.
removals=$build/package/removals.nsh
(cd "$stage" && find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
 cd "$stage" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|') >"$removals"
installedKiB=$(du -sk --apparent-size "$stage" | cut -f1)
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DREMOVALS="$removals" -DINSTALLED_KIB="$installedKiB" \
         -DICON="$PWD/desktop/icons/brisk2d.ico" -DOUTFILE="$build/$name-setup.exe" "$here/installer.nsi"
echo "$build/$name.zip"
echo "$build/$name-setup.exe"
