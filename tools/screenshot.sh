#!/usr/bin/env bash
# Builds Zantor, starts it under Xvfb + Wine on a file and saves a PNG of its main window:
#   bash tools/screenshot.sh [file-to-show] [output.png]
# Defaults: the freshly built Zantor.exe itself, docs/screenshot.png.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"

ztr_prepare_build "$ROOT" "$BUILD" >/dev/null
ztr_build "$BUILD" Zantor

FILE="${1:-$BUILD/bin/Zantor.exe}"
OUT="${2:-$ROOT/docs/screenshot.png}"
mkdir -p "$(dirname "$OUT")"

export ZTR_OWN_DISPLAY=1 # always a private display of known size
trap 'kill "${APP_PID:-}" 2>/dev/null || true; ztr_wine_stop' EXIT
ztr_wine_start "$BUILD"
"$ZTR_WINE64" "$BUILD/bin/Zantor.exe" "$(winepath -w "$(realpath "$FILE")")" >/dev/null 2>&1 </dev/null &
APP_PID=$!

# X geometry of the main window's client area, from its title "Zantor - <file name>".
main_geometry() {
    xwininfo -root -tree 2>/dev/null | grep -E '"Zantor( - [^"]*)?":' | grep -oE '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+' | head -n1 || true
}
geometry=""
for _ in $(seq 300); do
    geometry="$(main_geometry)"
    [ -n "$geometry" ] && break
    sleep 0.1
done
[ -n "$geometry" ] || { echo "Zantor's window did not appear" >&2; exit 1; }
sleep 3 # placement, the first frames
geometry="$(main_geometry)"

import -window root -crop "$geometry" +repage "$OUT"
colours="$(convert "$OUT" -format '%k' info:)"
echo "Saved $OUT ($geometry, $colours colours)"
[ "$colours" -gt 8 ] || { echo "the screenshot looks blank" >&2; exit 1; }
