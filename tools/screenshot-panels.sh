#!/usr/bin/env bash
# Builds Zantor, starts it under Xvfb + Wine on a file with the data inspector and the struct view
# open and a struct pattern loaded, and saves a PNG of the three windows:
#   bash tools/screenshot-panels.sh [file-to-show] [pattern.zsp] [output.png]
# Defaults: a small generated BMP, examples/patterns/bmp.zsp, docs/screenshot-panels.png.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"
source "$ROOT/tools/screenshot-lib.sh"

ztr_shot_prepare "$BUILD"

FILE="${1:-}"
PATTERN="${2:-$ROOT/examples/patterns/bmp.zsp}"
OUT="${3:-$ROOT/docs/screenshot-panels.png}"
if [ -z "$FILE" ]; then
    # A 64x48 24-bit gradient, 9,270 bytes.
    FILE="$BUILD/screenshot-sample.bmp"
    python3 - "$FILE" <<'PY'
import struct, sys
w, h = 64, 48
pixels = b"".join(bytes([(x * 4) & 255, (y * 5) & 255, (x * y) & 255]) for y in range(h) for x in range(w))
header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
header += struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + pixels)
PY
fi

APP="$BUILD/screenshot-app"
ztr_shot_stage "$BUILD" "$APP" <<'JSON'
{
  "analysis": {
    "dataInspector": { "visible": true },
    "structView": { "visible": true }
  }
}
JSON

# The struct view sits left of the main window and the inspector right of it: a wide screen holds all three.
export ZTR_OWN_DISPLAY=1 ZTR_SCREEN="${ZTR_SCREEN:-2560x1080x24}"
trap 'ztr_shot_stop; ztr_wine_stop' EXIT
ztr_wine_start "$BUILD"
ztr_shot_start "$APP" "$FILE"

# The struct view's "Open..." button: the program's open dialog, answered by the helper.
ztr_drive app 13
ztr_drive open "$(winepath -w "$(realpath "$PATTERN")")"
sleep 2
ztr_drive redraw
sleep 1
ztr_shot_capture "$OUT"
