#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The effect editor as a person uses it, in a real X server: its exit codes for files that load
# and files that do not, a save through its own save path (Ctrl+S) that writes an unchanged file
# back byte for byte, an emitter added with the mouse and taken back with Ctrl+Z, and a change
# made to the file on disk taken in while it runs (asking first when it meets unsaved edits);
# drags on the stage, on a number field and on a shape's handles with the button held; the
# wheel's zoom; --help, a directory and a new file started from a preset; P and . pausing and
# stepping the stage; files put where the document should be (a FIFO, a link to /dev/zero, an
# effect no frame can draw); the window's close (Alt+F4 under
# openbox) asking first; SIGTERM keeping the edits beside the file, offered at the next open.
# Every wait is for a state: the window's title (which says whether there are unsaved changes), a
# file's new contents, the stage's picture holding still or moving, the process's end.
#   tests/editor_test.sh path/to/brisk2d-effects path/to/libpresent_counter.so
set -u
editor=$(realpath "$1")
counter=$(realpath "$2")
repo=$(cd "$(dirname "$0")/.." && pwd)
source "$repo/tests/e2e/lib.sh"
wmPid=""
trap '[ -n "$wmPid" ] && kill "$wmPid" 2>/dev/null; cleanup' EXIT
export SDL_AUDIODRIVER=dummy                # one line on stderr means the file's, not the sound's

# A scratch directory with its own data/effects (the editor writes there), entered.
rm -rf "$work/run" && mkdir -p "$work/run/data" && cp -r "$repo/data/effects" "$work/run/data/effects"
cd "$work/run"

# Starts the editor with these arguments, its output in editor.out and editor.err, its frames
# counted.
StartEditor() {
    rm -f "$presents"
    BRISK_PRESENT_COUNT="$presents" LD_PRELOAD="$counter" "$editor" "$@" >"$work/editor.out" 2>"$work/editor.err" &
    gamePid=$!
}

# Waits while the editor runs for a command to succeed; false once the editor has ended.
WaitFor() {
    until "$@"; do
        kill -0 "$gamePid" 2>/dev/null || return 1
        sleep 0.05
    done
}

# Waits for the editor to end; sets status to its exit code.
WaitForEnd() {
    wait "$gamePid"
    status=$?
    gamePid=""
}

emitters() { python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["emitters"]))' "$1" 2>/dev/null; }
emittersAre() { test "$(emitters "$1")" = "$2"; }
newerThan() { test "$(stat -c %Y "$1")" -gt "$2"; }
sameBytes() { cmp -s "$1" "$2"; }
differs() { ! cmp -s "$1" "$2"; }
# Holds a key with Control for a few frames, like a person's Ctrl+key.
pressWithControl() { xdotool keydown ctrl keydown "$1"; WaitFrames 3; xdotool keyup "$1" keyup ctrl; WaitFrames 3; }

StartXServer

# ---- files that do not load: exit code 1 and exactly one line on stderr naming the file ------
# A fault of the text is found before any window opens; a missing image or a cost no frame can
# afford only by the runtime. A FIFO must not hang the editor in open(), nor /dev/zero fill it.
costly='{"duration": 600, "emitters": [{"lifetime": 60, "burst": 8000, "startSize": 4096, "shape": "ellipse", "shapeWidth": 10000, "shapeHeight": 10000}]}'
faults=(
    'misspelt key|{"duration": 1, "emitters": [{"lifetime": 1, "color": "#ff0000"}]}|did you mean'
    'not JSON|{"duration": 1, "emitters": [|not valid JSON'
    'missing image|{"duration": 1, "emitters": [{"lifetime": 1, "image": "nowhere.png"}]}|nowhere.png'
    "more than a frame can draw|$costly|a frame can afford"
    'a FIFO|fifo|not a regular file'
    'a link to /dev/zero|zero|not a regular file'
)
for fault in "${faults[@]}"; do
    IFS='|' read -r what text expected <<<"$fault"
    rm -f data/effects/bad.json
    case "$text" in
        fifo) mkfifo data/effects/bad.json ;;
        zero) ln -s /dev/zero data/effects/bad.json ;;
        *) printf '%s' "$text" >data/effects/bad.json ;;
    esac
    StartEditor data/effects/bad.json
    WaitForEnd
    lines=$(wc -l <"$work/editor.err")
    check "$what: exit code 1 (got $status)" test "$status" = 1
    check "$what: one line on stderr (got $lines: $(head -c 300 "$work/editor.err"))" test "$lines" = 1
    check "$what: the line names the file and says '$expected'" \
        grep -q "data/effects/bad.json.*$expected" "$work/editor.err"
done
rm -f data/effects/bad.json
StartEditor
WaitForEnd
check "no file named: exit code 2 (got $status)" test "$status" = 2

# ---- a file that loads: its title says whether it has unsaved changes ------------------------
StartEditor data/effects/smash.json
titled() { xdotool search --name "^smash.json$1 - brisk2D effect editor\$" >/dev/null 2>&1; }
unchanged() { titled ""; }
changed() { titled ", changed"; }
WaitFor unchanged
check "the editor opens its window, titled with the file" unchanged
xdotool mousemove 1300 540
cp data/effects/smash.json "$work/original.json"

# Ctrl+S on the file as it was opened writes it back byte for byte (its time says it was written).
touch -d '2000-01-01' data/effects/smash.json
pressWithControl s
WaitFor newerThan data/effects/smash.json "$(date -d 2000-01-02 +%s)"
check "Ctrl+S on an unchanged file writes the same bytes" sameBytes data/effects/smash.json "$work/original.json"
cp data/effects/smash.json "$work/saved.json"

# The Add button (under the emitter list, a row lower for each emitter past three) adds one at the
# end; a fourth is saved, then undone and saved.
addEmitter() {
    local below=$((311 + 20 * ($(emitters data/effects/smash.json) - 3)))
    # The pointer stays on the button until a frame has seen the release there, or it is no click.
    xdotool mousemove 24 "$below"; WaitFrames 2; xdotool click 1; WaitFrames 2; xdotool mousemove 1300 540
}
addEmitter
WaitFor changed
pressWithControl s
WaitFor emittersAre data/effects/smash.json 4
check "Add then Ctrl+S saves four emitters" emittersAre data/effects/smash.json 4
WaitFor unchanged
pressWithControl z
WaitFor changed
pressWithControl s
WaitFor sameBytes data/effects/smash.json "$work/saved.json"
check "Ctrl+Z then Ctrl+S saves the three again, byte for byte" sameBytes data/effects/smash.json "$work/saved.json"

# A change written by another program under an unsaved edit replaces nothing unasked: T takes the
# file's (Ctrl+Z brings the edit back), K keeps the edit, which Ctrl+S then writes over the file.
# The editor looks at the file every 30 frames: after 40 it has seen the change.
writeDurationElsewhere() {
    sed 's/"duration": 1.2/"duration": 2.5/' data/effects/smash.json >data/effects/smash.json.new
    mv data/effects/smash.json.new data/effects/smash.json
}
WaitFor unchanged
addEmitter
WaitFor changed
writeDurationElsewhere
WaitFrames 40
check "a change on disk under an unsaved edit replaces nothing unasked" changed
press t
WaitFor unchanged
check "... T takes the file's" unchanged
pressWithControl z
WaitFor changed
pressWithControl s
WaitFor emittersAre data/effects/smash.json 4
check "... and Ctrl+Z brings back the edit it replaced" grep -q '"duration": 1.2' data/effects/smash.json
WaitFor unchanged
addEmitter
WaitFor changed
writeDurationElsewhere
WaitFrames 40
press k
WaitFrames 3
check "K keeps the unsaved edit" changed
pressWithControl s
WaitFor emittersAre data/effects/smash.json 5
check "... which Ctrl+S writes over the file's change" grep -q '"duration": 1.2' data/effects/smash.json
WaitFor unchanged

# Escape with nothing unsaved ends the editor at once, with 0.
press Escape
WaitForEnd
check "Escape ends the editor with exit code 0 (got $status)" test "$status" = 0
check "... leaving no file of its own beside the effect" \
    test "$(ls -A data/effects | grep -v -x -e smash.json)" = "$(ls -A "$repo/data/effects" | grep -v -x smash.json)"

# ---- the saved file opened again and saved again: the same bytes ----------------------------
cp data/effects/smash.json "$work/first.json"
StartEditor data/effects/smash.json
WaitFor unchanged
xdotool mousemove 1300 540
touch -d '2000-01-01' data/effects/smash.json
pressWithControl s
WaitFor newerThan data/effects/smash.json "$(date -d 2000-01-02 +%s)"
check "the saved file, loaded and saved again, is the same bytes" sameBytes data/effects/smash.json "$work/first.json"
press Escape
WaitForEnd
check "... and the editor ends with 0 (got $status)" test "$status" = 0

# ---- drags with the pointer (XTEST motion, the button held): on the stage and on a field ------
# A still white dot where the effect plays. Dragged on the stage it follows the pointer; a drag to
# the right along the gravity field (a drag field: its range is too wide for a slider) raises it.
printf '%s' '{"duration": 1, "loop": true, "emitters": [{"rate": 20, "lifetime": 1, "startSize": 120}]}' >data/effects/still.json
StartEditor data/effects/still.json
stillTitled() { xdotool search --name "^still.json$1 - brisk2D effect editor\$" >/dev/null 2>&1; }
# Whether the screen's pixel at x y is the dot's white, or the stage's dark background.
brightAt() { awk -v v="$(import -window root -crop "1x1+$1+$2" +repage -format '%[fx:intensity]' info: 2>/dev/null)" 'BEGIN { exit !(v > 0.8) }'; }
darkAt() { ! brightAt "$@"; }
# The left button down at the first point, moved through the others two frames apart, let go;
# the editor has drawn what followed once two more frames are shown.
dragThrough() {
    xdotool mousemove "$1" "$2" mousedown 1; WaitFrames 2; shift 2
    while [ $# -gt 0 ]; do xdotool mousemove "$1" "$2"; WaitFrames 2; shift 2; done
    xdotool mouseup 1; WaitFrames 2
}
WaitFor stillTitled ""
WaitFor brightAt 1300 640
check "the dot plays where the stage starts it" brightAt 1300 640
dragThrough 1300 640 1240 672 1180 704 1120 736 1060 768 1000 800
WaitFrames 3
check "a drag on the stage moves the effect to where the button is let go" brightAt 1000 800
check "... and away from where it went down" darkAt 1300 640
check "... which is no edit of the file" stillTitled ""
# The wheel zooms about the pointer: the dot's distance from it grows by 1.15 a notch (six: 2.31).
xdotool mousemove 850 800 click 4 click 4 click 4 click 4 click 4 click 4
WaitFrames 6
check "the wheel zooms in about the pointer, the dot moving away from it" brightAt 1197 800
check "... and growing" brightAt 1300 800
press Home
WaitFrames 3
check "Home shows the stage as the game's screen again" brightAt 1000 800
check "... the dot's size as it was" darkAt 1120 800
dragThrough 485 932 505 932 525 932 545 932 565 932
WaitFrames 3
check "a drag along the gravity field changes it" stillTitled ", changed"
stillTitled ", changed" && pressWithControl s && WaitFor grep -q gravity data/effects/still.json
check "... to the right raises it, and the save adds that one key where the key table puts it" grep -qxE \
    '\{"duration": 1, "loop": true, "emitters": \[\{"rate": 20, "lifetime": 1, "gravity": [1-9][0-9.]*, "startSize": 120\}\]\}' \
    data/effects/still.json
press Escape
WaitForEnd
check "... and the editor ends with 0 (got $status)" test "$status" = 0
rm data/effects/still.json

# ---- a handle of the emitter's shape: a drag on it sizes the shape (its centre is the effect's place)
# A 200x100 rectangle round 1300 640: its right side's handle at 1400 640, its bottom's at 1300 690.
printf '%s' '{"duration": 1, "loop": true, "emitters": [{"rate": 20, "lifetime": 1, "shape": "rectangle", "shapeWidth": 200, "shapeHeight": 100, "startSize": 30}]}' >data/effects/shape.json
StartEditor data/effects/shape.json
shapeTitled() { xdotool search --name "^shape.json$1 - brisk2D effect editor\$" >/dev/null 2>&1; }
shapeIs() { python3 -c 'import json,sys; e=json.load(open("data/effects/shape.json"))["emitters"][0]; sys.exit(not (e["shapeWidth"], e["shapeHeight"]) == (float(sys.argv[1]), float(sys.argv[2])))' "$1" "$2"; }
WaitFor shapeTitled ""
dragThrough 1400 640 1430 641 1460 642 1500 640
WaitFor shapeTitled ", changed"
dragThrough 1300 690 1302 720 1300 760
WaitFrames 3
pressWithControl s
WaitFor shapeIs 400 240
check "a drag on the shape's right handle widens it to where it is let go, and one on its bottom heightens it" shapeIs 400 240
check "... the saved file changing only those two numbers" grep -qF '"shapeWidth": 400, "shapeHeight": 240, "startSize": 30}' data/effects/shape.json
pressWithControl z
WaitFor shapeTitled ", changed"
pressWithControl s
WaitFor shapeIs 400 100
check "... each drag one edit: Ctrl+Z takes back the second alone" shapeIs 400 100
press Escape
WaitForEnd
check "... and the editor ends with 0 (got $status; stderr: $(tail -c 300 "$work/editor.err"))" test "$status" = 0
rm data/effects/shape.json

# ---- the command line: --help, a directory, and a path with no file yet -----------------------
StartEditor --help
WaitForEnd
check "--help: exit code 0 (got $status)" test "$status" = 0
check "... the usage on stdout" grep -q '^usage: brisk2d-effects EFFECT.json' "$work/editor.out"
check "... nothing on stderr" test ! -s "$work/editor.err"
StartEditor data/effects
WaitForEnd
check "a directory: exit code 1 (got $status)" test "$status" = 1
check "... one line saying it is a directory ($(head -c 300 "$work/editor.err"))" \
    test "$(wc -l <"$work/editor.err")" = 1 -a "$(grep -c 'data/effects: a directory' "$work/editor.err")" = 1
StartEditor elsewhere/new.json
WaitForEnd
check "a new file in a folder that is not there: exit code 1 (got $status)" test "$status" = 1
check "... one line naming the folder ($(head -c 300 "$work/editor.err"))" grep -q 'elsewhere' "$work/editor.err"
# A new file outside data/: the presets are offered; 4 is rain, and Ctrl+S makes the file.
mkdir elsewhere
StartEditor elsewhere/rain.json
rainTitled() { xdotool search --name "^rain.json$1 - brisk2D effect editor\$" >/dev/null 2>&1; }
WaitFor rainTitled ", changed"
check "a path with no file yet opens a new effect, unsaved" test ! -e elsewhere/rain.json
xdotool mousemove 1300 300
press 4
WaitFrames 3
pressWithControl s
WaitFor test -s elsewhere/rain.json
WaitFor rainTitled ""
check "... 4 picks the rain preset, which Ctrl+S writes there" grep -q '"onDeath": 2' elsewhere/rain.json
press Escape
WaitForEnd
check "... and the editor ends with 0 (got $status; stderr: $(tail -c 300 "$work/editor.err"))" test "$status" = 0

# ---- P holds the stage still, . moves it one frame and holds it again (a looping fire) ------
# The stage's picture, clear of the panels (the stage panel reaches some 500 pixels down),
# compared between two captures in a row.
stageShot() { import -window root -crop 1000x540+860+540 "$work/$1.png" 2>/dev/null; }
stageStill() { stageShot a && stageShot b && sameBytes "$work/a.png" "$work/b.png"; }
stageMoved() { stageShot c && differs "$work/b.png" "$work/c.png"; }
StartEditor data/effects/fire.json
fireTitled() { xdotool search --name "^fire.json - brisk2D effect editor\$" >/dev/null 2>&1; }
WaitFor fireTitled
xdotool mousemove 1300 300
press p
WaitFor stageStill
check "P holds the stage still" stageStill
press period
WaitFor stageMoved
check ". moves it on" stageMoved
check "... by one frame, and it holds still again" stageStill
press Escape
WaitForEnd
check "... and the editor ends with 0 (got $status; stderr: $(tail -c 300 "$work/editor.err"))" test "$status" = 0

# ---- an effect no frame can draw, written over the open document: refused, Escape still heard --
StartEditor data/effects/smash.json
WaitFor unchanged
cp data/effects/smash.json "$work/before-costly.json"
printf '%s' "$costly" >data/effects/smash.json.new && mv data/effects/smash.json.new data/effects/smash.json
WaitFor grep -q 'a frame can afford' "$work/editor.err"
check "a costly effect taken in from disk is refused, saying why" grep -q 'a frame can afford' "$work/editor.err"
press Escape
WaitForEnd
check "... and Escape still ends the editor, with 0 (got $status)" test "$status" = 0
cp "$work/before-costly.json" data/effects/smash.json

# An edit made with the keyboard alone: a change on disk taken in, then taken back with Ctrl+Z.
editByKeyboard() {
    sed 's/"duration": 1.2/"duration": 2.5/' "$work/saved.json" >data/effects/smash.json.new
    mv data/effects/smash.json.new data/effects/smash.json
    WaitFor grep -q '"duration": 2.5' data/effects/smash.json
    WaitFor unchanged
    WaitFrames 40                       # the editor looks at the file every 30 frames
    pressWithControl z
    WaitFor changed
}

# ---- the window's close asks about unsaved changes, as Escape does (openbox's Alt+F4) -----------
cp "$work/saved.json" data/effects/smash.json
openbox >"$work/openbox.log" 2>&1 &
wmPid=$!
# A window made while openbox is still starting may never be mapped: openbox announces itself first.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    kill -0 "$wmPid" 2>/dev/null || break
    sleep 0.05
done
StartEditor data/effects/smash.json
WaitFor unchanged
# openbox keeps the focus on itself: given to the editor, so that keys and Alt+F4 reach it.
editorFocused() { test "$(xdotool getwindowfocus 2>/dev/null)" = "$(xdotool search --name 'brisk2D effect editor$' | head -n1)"; }
xdotool search --name 'brisk2D effect editor$' windowfocus --sync 2>/dev/null
WaitFor editorFocused
editByKeyboard
xdotool key alt+F4
WaitFrames 10
pressWithControl s
WaitFor grep -q '"duration": 1.2' data/effects/smash.json
check "after Alt+F4 with unsaved changes the editor is still there, its edit saved by Ctrl+S" \
    grep -q '"duration": 1.2' data/effects/smash.json
WaitFor unchanged
press Escape                            # the question is cancelled
xdotool key alt+F4
WaitForEnd
check "Alt+F4 with nothing unsaved ends the editor with 0 (got $status)" test "$status" = 0
kill "$wmPid" 2>/dev/null; wait "$wmPid" 2>/dev/null

# ---- SIGTERM keeps unsaved edits beside the file; the next open offers them --------------------
cp "$work/saved.json" data/effects/smash.json
StartEditor data/effects/smash.json
WaitFor unchanged
editByKeyboard
kill -TERM "$gamePid"
WaitForEnd
check "SIGTERM with unsaved changes ends the editor with 1 (got $status)" test "$status" = 1
check "... saying where it kept them ($(head -c 300 "$work/editor.err"))" grep -q 'smash.json.unsaved' "$work/editor.err"
check "... in smash.json.unsaved, beside the file" grep -q '1.2' data/effects/smash.json.unsaved
StartEditor data/effects/smash.json
WaitFor unchanged
press r
WaitFor changed
check "the next open offers them: R restores them as an unsaved edit" changed
pressWithControl s
WaitFor grep -q '"duration": 1.2' data/effects/smash.json
check "... which Ctrl+S saves" grep -q '"duration": 1.2' data/effects/smash.json
check "... and the kept copy goes with the save" test ! -e data/effects/smash.json.unsaved
press Escape
WaitForEnd

Finish editor
