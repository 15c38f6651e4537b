#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The Windows release as a player gets it, under Wine on its own Xvfb.
#   tests/windows/package_test.sh BUILD_DIR installer   the installer, silently, into a fresh Wine
#       prefix: its entry in the list of programs, the Start-menu shortcut's program started in the
#       shortcut's folder shows the title and saves F9 where README.txt says; the uninstaller then
#       leaves no file or registry entry of the game (listed before and after), only the captures.
#   tests/windows/package_test.sh BUILD_DIR zip         the zip unpacked into a folder named with
#       spaces and accents, started from another folder that holds an unrelated data\: it shows
#       the title from its own data\ and saves F9 in the folder it was started in. A copy without
#       its data\ says so in a message box and in its log before it goes on.
# SHOTS_DIR, when set, keeps the screenshots of what the player sees (the title, the box).
# Waits for states (a window, a picture, a file, the end of Wine's processes), never for a time.
set -u
build=$(realpath "$1")
mode=$2
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/tests/e2e/lib.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
package=$build/brisk2d-$version-win64
wineRun=$repo/tests/windows/wine_run.sh
# No menu entries or file associations of Wine's own on the Linux side.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"

# Starts the game and checks that it shows the title and saves F9 in DIRECTORY/capture; then
# Escape, which must end it with 0.
PlaysTitle() {
    local program=$1 directory=$2 window shot geometry
    StartWindowsGame "$program" "$directory"
    window=$(WaitForWindow)
    check "the window is titled \"$title\"" test -n "$window"
    check "the game draws its first picture" WaitForPicture
    window=$(WaitForWindow)
    [ -n "$window" ] && timeout 60 xdotool windowfocus --sync "$window"
    shot=$(capture "$directory")
    check "F9 writes a capture in $directory/capture" test -n "$shot"
    if [ -n "$shot" ]; then
        composite "$work/title-expected.png" "$repo/data/title.png" 0 0 \
            "$repo/data/game_start.png" 480 700 "$repo/data/high_score.png" 1060 700
        check "the capture shows the title picture" regionMatches 1920x600+0+60 "$shot" "$work/title-expected.png"
    fi
    QuitGame
    check "Escape ends the game with 0 (it ended with '$gameStatus')" test "$gameStatus" = 0
    [ "$gameStatus" = 0 ] || sed 's/^/    game: /' "$work/game.log"
}

StartXServer

if [ "$mode" = zip ]; then
    # A prefix of its own, whose desktop is this test's display.
    export BRISK_WINE_PREFIX=$work/wine-prefix
    folder="$work/Jeux été 2026"
    elsewhere="$work/Répertoire de départ"
    mkdir -p "$folder" "$elsewhere/data"
    unzip -q "$package.zip" -d "$folder"
    check "the zip unpacks into one folder" test -f "$folder/brisk2d-$version-win64/brisk2d.exe"
    # An unrelated data\ where it starts, whose title would show as flat red: never to be read.
    convert -size 1920x1080 xc:red "$elsewhere/data/title.png"
    PlaysTitle "$folder/brisk2d-$version-win64/brisk2d.exe" "$elsewhere"
    [ -n "${SHOTS_DIR:-}" ] && import -window root "$SHOTS_DIR/zip-title.png"

    # The same copy without its data\, started where there is none either.
    bare="$work/Sans données"
    cp -r "$folder/brisk2d-$version-win64" "$bare"
    rm -rf "$bare/data"
    mkdir -p "$work/empty"
    StartWindowsGame "$bare/brisk2d.exe" "$work/empty"
    box=$(WaitForWindow '^brisk2D$')                    # the message box: brisk2D alone
    check "a message box says the data is missing" test -n "$box"
    [ -n "${SHOTS_DIR:-}" ] && import -window root "$SHOTS_DIR/no-data-box.png"
    logFile=$(find "$BRISK_WINE_PREFIX/drive_c/users" -path '*/AppData/Local/brisk2d/brisk2d.log' | head -n1)
    check "the log in %LOCALAPPDATA%\\brisk2d names the missing data" \
        grep -q "brisk2d: no data directory (looked in Z:.*.Sans données.data, " "${logFile:-/dev/null}"
    [ -n "$logFile" ] && sed 's/^/    log: /' "$logFile"
    [ -n "$box" ] && xdotool key --window "$box" Return     # its OK button has the focus
    window=$(WaitForWindow)
    check "after the box the game goes on" test -n "$window"
    [ -n "$window" ] && timeout 60 xdotool windowfocus --sync "$window"
    QuitGame
    check "Escape ends it with 0 (it ended with '$gameStatus')" test "$gameStatus" = 0
    Finish "windows zip"
    exit
fi

# ---- the installer, into a prefix of this test's own ------------------------------------------
export BRISK_WINE_PREFIX=$work/wine-prefix HOME=$work/home   # Wine links Pictures to $HOME
mkdir -p "$HOME"
prefix=$BRISK_WINE_PREFIX
uninstallKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\brisk2d'
cleanupWine() { WINEPREFIX=$prefix wineserver -k 2>/dev/null; cleanup; }
trap cleanupWine EXIT

# Every file of the prefix and of the home its user folders link to, and both registry hives.
Snapshot() {
    "$wineRun" reg query HKCU /s 2>&1 | tr -d '\r' >"$work/hkcu-$1"
    "$wineRun" reg query HKLM /s 2>&1 | tr -d '\r' >"$work/hklm-$1"
    find "$prefix/drive_c" "$HOME" -printf '%y %p\n' | sort >"$work/files-$1"
}
Snapshot before

"$wineRun" "$package-setup.exe" /S
check "the silent installer ends with 0" test $? = 0
"$wineRun" reg query "$uninstallKey" 2>&1 | tr -d '\r' >"$work/uninstall-entry"     # reg ends its lines as Windows does
sed 's/^/    /' "$work/uninstall-entry"
while read -r value pattern; do
    check "the list of programs has $value" grep -Eq "^ +$value +REG_[A-Z]+ +$pattern\$" "$work/uninstall-entry"
done <<'CASES'
DisplayName brisk2D
DisplayVersion 2\.7\.0
Publisher .+
DisplayIcon C:\\users\\[^\\]+\\AppData\\Local\\Programs\\brisk2d\\brisk2d\.exe,0
InstallLocation C:\\users\\[^\\]+\\AppData\\Local\\Programs\\brisk2d
UninstallString "C:\\users\\[^\\]+\\AppData\\Local\\Programs\\brisk2d\\Uninstall\.exe"
QuietUninstallString "C:\\users\\[^\\]+\\AppData\\Local\\Programs\\brisk2d\\Uninstall\.exe" /S
EstimatedSize 0x[0-9a-f]{3,}
NoModify 0x1
NoRepair 0x1
CASES

# The Start-menu entry, as Explorer would start it: its program, in its working directory.
shortcut=$(find "$prefix/drive_c/users" -path '*Start Menu/Programs/brisk2D.lnk' | head -n1)
check "the Start menu has brisk2D.lnk" test -n "$shortcut"
lnkinfo "$shortcut" >"$work/shortcut" 2>&1
target=$(sed -n 's/^\tLocal path\t*: //p' "$work/shortcut")
startIn=$(sed -n 's/^\tWorking directory\t*: //p' "$work/shortcut")
echo "    shortcut: $target, started in $startIn"
check "the shortcut starts the installed brisk2d.exe" test "${target##*\\AppData\\Local\\Programs\\brisk2d\\}" = brisk2d.exe
check "the shortcut starts it in Pictures\\brisk2d" test "${startIn##*\\}" = brisk2d -a "${startIn%\\brisk2d}" != "$startIn"
# The real folder: Wine's user folders are links (Pictures to the home), the snapshots list real paths.
startDirectory=$(realpath -m "$("$wineRun" winepath -u "$startIn" 2>/dev/null)")
installed=$("$wineRun" winepath -u "${target%\\brisk2d.exe}" 2>/dev/null)
check "README.txt says captures from the Start menu go to Pictures\\brisk2d\\capture\\" \
    grep -q 'Start menu: Pictures\\brisk2d\\capture\\' "$installed/README.txt"
PlaysTitle "$("$wineRun" winepath -u "$target" 2>/dev/null)" "${startDirectory%/}"
captures=$(find "$startDirectory/capture" -name '*.bmp' 2>/dev/null | sort)

# Uninstalled as Windows' Settings would do it quietly, then every Wine process of the prefix ended.
quiet=$(sed -n 's/^ *QuietUninstallString *REG_SZ *"\(.*\)" \/S$/\1/p' "$work/uninstall-entry")
"$wineRun" "$quiet" /S
check "the silent uninstaller ends with 0" test $? = 0
WINEPREFIX=$prefix wineserver -w
Snapshot after
echo "    files added or removed, install to uninstall (the captures stay; Programs is Windows' own):"
diff "$work/files-before" "$work/files-after" | grep '^[<>]' | sed 's/^/    /'
echo "    registry lines naming the game after the uninstall:"
grep -i brisk "$work/hkcu-after" "$work/hklm-after" | sed 's/^/    /'
# What may stay: the captures and their folders, and Windows' own folder for a user's programs.
{ echo '> d '"${startDirectory%/}"; echo '> d '"${startDirectory%/}/capture"
  [ -n "$captures" ] && echo "$captures" | sed 's/^/> f /'; } >"$work/may-stay"
left=$(diff "$work/files-before" "$work/files-after" | grep '^[<>]' | grep -v -e '/AppData/Local/Programs$' |
       grep -v -x -F -f "$work/may-stay")
check "the uninstaller leaves no other file behind" test -z "$left"
[ -z "$left" ] || echo "$left" | sed 's/^/    left: /'
check "the uninstaller leaves the captures" test -n "$captures" -a "$(find "$startDirectory/capture" -name '*.bmp' | sort)" = "$captures"
check "no registry entry names the game" test -z "$(grep -il brisk "$work/hkcu-after" "$work/hklm-after")"
Finish "windows installer"
