#!/usr/bin/env bash
# Builds Zantor and saves PNGs of its menus, status bar and dialogs under Xvfb + Wine, once per DPI,
# for checking by eye that no text is clipped or overlaps:
#   bash tools/screenshot-ui.sh [dpi ...]        (default: 96 144)
# Writes <build>/screenshots/<dpi>/*.png: main, statusbar, menu-<n> (n = 0 for File ...), goto, find, font, about,
# prompt (the bookmark rename prompt). Each DPI gets its own Wine prefix with LogPixels set.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"
source "$ROOT/tools/screenshot-lib.sh"

ztr_shot_prepare "$BUILD"
DPIS=("$@")
[ "${#DPIS[@]}" -gt 0 ] || DPIS=(96 144)

SAMPLE="$BUILD/screenshot-sample.bin"
head -c 4096 "$BUILD/bin/Zantor.exe" >"$SAMPLE"
APP="$BUILD/screenshot-app"
export ZTR_OWN_DISPLAY=1
trap 'ztr_shot_stop; ztr_wine_stop' EXIT

# Runs "$@" to open something, captures it as $1.png, then cancels it.
shot() {
    local name="$1"
    shift
    "$@" || { echo "could not open $name" >&2; return 0; }
    sleep 1
    ztr_shot_capture "$OUT/$name.png" || true
    ztr_drive close || true
    sleep 0.7
}

for dpi in "${DPIS[@]}"; do
    OUT="$BUILD/screenshots/$dpi"
    rm -rf "$OUT"
    mkdir -p "$OUT"
    ztr_shot_stage "$BUILD" "$APP" <<'JSON'
{
  "analysis": {
    "dataInspector": { "visible": false },
    "structView": { "visible": false }
  }
}
JSON
    mkdir -p "$BUILD/screenshots/prefix-$dpi"
    ztr_wine_start "$BUILD/screenshots/prefix-$dpi"
    "$ZTR_WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 </dev/null
    ztr_shot_start "$APP" "$SAMPLE"

    ztr_shot_capture "$OUT/main.png"
    read -r sx sy sw sh _ < <(ztr_drive children | awk '$5 == "msctls_statusbar32"')
    read -r rx ry _ < <(ztr_drive rect)
    convert "$OUT/main.png" -crop "${sw}x${sh}+$((sx - rx))+$((sy - ry))" +repage "$OUT/statusbar.png"

    # File, Edit, View, Bookmarks, Settings, Help.
    for i in $(seq 0 $((${ZTR_MENU_COUNT:-6} - 1))); do
        shot "menu-$i" ztr_drive menu "$i"
    done

    shot goto ztr_drive command 1006
    shot find ztr_drive command 1005
    shot font ztr_drive command 1032
    shot about ztr_drive command 1036
    # A bookmark at the caret, the bookmark list, its first row selected, then Rename.
    ztr_drive command 1046 || true
    sleep 0.5
    ztr_drive command 1047 || true
    sleep 1
    ztr_drive key Zantor.Bookmarks 40 || true
    sleep 0.5
    shot prompt ztr_drive post Zantor.Bookmarks 3101

    ztr_shot_stop
    ztr_wine_stop
    ZTR_XVFB_PID=""
    echo "DPI $dpi: $(ls "$OUT" | tr '\n' ' ')"
done
