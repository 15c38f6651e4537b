#!/usr/bin/env bash
# Puts an SPDX-License-Identifier line at the top of each tracked source file that has none:
# Zlib for the code, CC0-1.0 for the drawings in assets/svg and the metainfo. A shebang or XML
# declaration stays first. Files that cannot hold a comment (JSON, images, sounds) are covered
# by LICENSE. Run it again after adding files; a file that has the line is left alone.
#   scripts/spdx_headers.sh
set -eu
cd "$(dirname "$0")/.."
tag=SPDX-License-Identifier

git ls-files -z | while IFS= read -r -d '' file; do
  case "$file" in
    assets/svg/*.svg | desktop/*.metainfo.xml.in) licence=CC0-1.0 ;;
    *) licence=Zlib ;;
  esac
  case "$file" in
    *.cpp | *.h | *.c) line="// $tag: $licence" ;;
    *.sh | *.py | *.cmake | *.supp | *.desktop.in | *CMakeLists.txt | Makefile | .ci/run) line="# $tag: $licence" ;;
    *.svg | *.xml.in) line="<!-- $tag: $licence -->" ;;
    *.6.in) line=".\\\" $tag: $licence" ;;
    *) continue ;;
  esac
  head -n 3 "$file" | grep -q "$tag" && continue
  first=$(head -n 1 "$file")
  # Written through the same inode so the file keeps its mode.
  if [[ $first == '#!'* || $first == '<?xml'* ]]; then
    text=$(printf '%s\n%s\n' "$first" "$line"; tail -n +2 "$file"; echo x)
  else
    text=$(printf '%s\n' "$line"; cat "$file"; echo x)
  fi
  printf '%s' "${text%x}" >"$file"
  echo "$file: $licence"
done
