#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Regenerates every file under data/ from the sources in assets/:
#   assets/svg/NAME.svg  -> data/NAME.png   (rsvg-convert)
#   assets/svg/effects/NAME.svg -> data/effects/NAME.png   (particle images of the sample effects)
#   assets/sounds.py     -> data/*.mp3      (numpy synthesis, then lame)
#   assets/svg/ball2.svg -> desktop/icons/hicolor/NxN/apps/*.png (the menu icon, rsvg-convert)
#   those PNGs           -> desktop/icons/brisk2d.ico (the Windows programs' icon, icotool)
# and checks that the loops join cleanly after an MP3 round trip (assets/check_loops.py).
# Run it through `make assets`, which installs the tools first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
python=/usr/bin/python3   # Debian's python, which has numpy

# Lettering is set in DejaVu Sans; refuse to render with a stand-in font.
font=$(fc-match -f '%{file}' 'DejaVu Sans:bold')
case "$font" in
  */DejaVuSans-Bold.ttf) ;;
  *) echo "make_assets: DejaVu Sans Bold is missing (fonts-dejavu-core); found '$font'" >&2; exit 1 ;;
esac

mkdir -p data data/effects
for source in assets/svg/*.svg assets/svg/effects/*.svg; do
  name=${source#assets/svg/}
  name=${name%.svg}
  rsvg-convert --format png --output "data/$name.png" "$source"
  echo "data/$name.png"
done

# The menu icon is the ball, at the sizes desktops ask the hicolor theme for; the SVG itself is
# installed as the scalable one.
icon=org.brisk2d.brisk2d
for size in 16 24 32 48 64 128 256; do
  mkdir -p "desktop/icons/hicolor/${size}x${size}/apps"
  rsvg-convert --format png --width "$size" --height "$size" \
    --output "desktop/icons/hicolor/${size}x${size}/apps/$icon.png" assets/svg/ball2.svg
  echo "desktop/icons/hicolor/${size}x${size}/apps/$icon.png"
done
# The same pictures in one .ico for the Windows programs; the 256-pixel one stays PNG inside, as
# Windows expects, the small ones are bitmaps.
icoArguments=()
for size in 16 24 32 48 64 128; do
  icoArguments+=("desktop/icons/hicolor/${size}x${size}/apps/$icon.png")
done
icoArguments+=(--raw "desktop/icons/hicolor/256x256/apps/$icon.png")
icotool --create --output desktop/icons/brisk2d.ico "${icoArguments[@]}"
echo "desktop/icons/brisk2d.ico"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" assets/sounds.py "$work"
for wav in "$work"/*.wav; do
  name=$(basename "$wav" .wav)
  # Constant bit rate, with the encoder's Info tag so that decoders trim the delay and padding
  # and the loop comes back at exactly its synthesised length.
  lame --quiet --noreplaygain -b 192 -q 2 "$wav" "data/$name.mp3"
  echo "data/$name.mp3"
done
"$python" assets/check_loops.py "$work" data/stage2_bgm.mp3 data/wind_se.mp3 data/dageki6.mp3
