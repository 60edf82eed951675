#!/usr/bin/env bash
# Builds Zantor and saves PNGs of its menus, status bar, dialogs and side windows under Xvfb + Wine, once per
# DPI and language, for checking by eye that no text is clipped, overlaps or stays in English:
#   bash tools/screenshot-ui.sh [dpi ...]        (default: 96 144)
#   ZTR_SHOT_LANGUAGES="en-US de-DE" (default) chooses the languages.
# Writes <build>/screenshots/<language>-<dpi>/*.png: main, statusbar, menu-<n> (n = 0 for File ...), goto,
# goto-past-end (its message), find, find-not-found, font, about, open (the file dialog), checksums, history
# (the edit history), prompt (the bookmark rename prompt), bookmarks, panels (every side window open: the data
# inspector, the struct view with a pattern loaded, the bookmark list and the edit history; their rectangles are
# checked not to intersect and written to panels.txt), analysis (the overview and the strings list of the program
# file beside the others, checked likewise into analysis.txt; overview and strings are each cut out of it),
# compare (the sample against a copy with a changed and an inserted run), save-changed (the choice when the
# file changed on disk). Each DPI gets its
# own Wine prefix with LogPixels set.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"
source "$ROOT/tools/screenshot-lib.sh"

ztr_shot_prepare "$BUILD"
DPIS=("$@")
[ "${#DPIS[@]}" -gt 0 ] || DPIS=(96 144)
read -r -a LANGUAGES <<<"${ZTR_SHOT_LANGUAGES:-en-US de-DE}"
PATTERN="$ROOT/examples/patterns/bmp.zsp"

SAMPLE="$BUILD/screenshot-sample.bin"
head -c 4096 "$BUILD/bin/Zantor.exe" >"$SAMPLE"
# A file with strings and structure for the overview and the strings list: the program itself.
ANALYSED="$BUILD/screenshot-analysed.exe"
cp "$BUILD/bin/Zantor.exe" "$ANALYSED"
COMPARED="$BUILD/screenshot-compared.bin"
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
    mkdir -p "$BUILD/screenshots/prefix-$dpi"
    ztr_wine_start "$BUILD/screenshots/prefix-$dpi"
    "$ZTR_WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 </dev/null
    for language in "${LANGUAGES[@]}"; do
        OUT="$BUILD/screenshots/$language-$dpi"
        rm -rf "$OUT"
        mkdir -p "$OUT"
        ztr_shot_stage "$BUILD" "$APP" <<JSON
{
  "language": "$language",
  "analysis": {
    "dataInspector": { "visible": false },
    "structView": { "visible": false }
  }
}
JSON
        ztr_shot_start "$APP" "$SAMPLE"

        ztr_shot_capture "$OUT/main.png"
        read -r sx sy sw sh _ < <(ztr_drive children | awk '$5 == "msctls_statusbar32"')
        read -r rx ry _ < <(ztr_drive rect)
        convert "$OUT/main.png" -crop "${sw}x${sh}+$((sx - rx))+$((sy - ry))" +repage "$OUT/statusbar.png"

        # File, Edit, View, Bookmarks, Settings, Tools, Help.
        for i in $(seq 0 $((${ZTR_MENU_COUNT:-7} - 1))); do
            shot "menu-$i" ztr_drive menu "$i"
        done

        shot goto ztr_drive command 1006
        # Go To past the end: the prompt answered with an offset beyond the sample, then its message.
        if ztr_drive command 1006 && ztr_drive type Zantor.PromptDialog "FFFFFF"; then
            sleep 1
            ztr_shot_capture "$OUT/goto-past-end.png" || true
            ztr_drive close || true
            sleep 0.7
        fi
        shot find ztr_drive command 1005
        if ztr_drive command 1005 && ztr_drive type Zantor.SearchDialog "01 02 03 04 05 06 07 08 09"; then
            sleep 1.5
            ztr_shot_capture "$OUT/find-not-found.png" || true
            ztr_drive close || true
            sleep 0.7
            ztr_drive close || true
            sleep 0.7
        fi
        shot font ztr_drive command 1032
        shot about ztr_drive command 1036
        shot open ztr_drive command 1001
        ztr_drive close || true
        sleep 0.5
        shot checksums ztr_drive command 1060
        shot history ztr_drive command 1039
        # A bookmark at the caret (the first one opens the bookmark list), its first row selected, then Rename.
        ztr_drive command 1046 || true
        sleep 1
        ztr_shot_capture "$OUT/bookmarks.png" || true
        ztr_drive key Zantor.Bookmarks 40 || true
        sleep 0.5
        shot prompt ztr_drive post Zantor.Bookmarks 3101
        ztr_drive command 1047 || true
        sleep 0.5

        # The data inspector and the struct view with a pattern loaded.
        ztr_drive command 1033 || true
        ztr_drive command 1034 || true
        sleep 1
        ztr_drive app 13 || true
        ztr_drive open "$(winepath -w "$(realpath "$PATTERN")")" || true
        sleep 2
        ztr_drive command 1047 || true
        ztr_drive command 1039 || true
        sleep 1
        ztr_drive redraw || true
        sleep 1
        ztr_shot_capture "$OUT/panels.png" || true
        if ztr_drive apart >"$OUT/panels.txt"; then
            echo "panels: no two windows intersect"
        else
            echo "panels: windows intersect ($OUT/panels.txt)" >&2
        fi

        # The overview and the strings list of the whole program file, beside every other side window; each
        # one also cut out on its own.
        ztr_drive command 1001 || true
        ztr_drive open "$(winepath -w "$(realpath "$ANALYSED")")" || true
        sleep 2
        ztr_drive command 1046 || true # a bookmark in the new file brings the list back
        sleep 0.5
        ztr_drive command 1095 || true
        sleep 0.5
        ztr_drive command 1066 || true
        sleep 5
        ztr_drive redraw || true
        sleep 1
        ztr_shot_capture "$OUT/analysis.png" || true
        if ztr_drive apart >"$OUT/analysis.txt"; then
            echo "analysis: no two windows intersect"
        else
            echo "analysis: windows intersect ($OUT/analysis.txt)" >&2
        fi
        read -r ax ay _ < <(ztr_drive rect)
        for window in Overview Strings; do
            read -r _ wx wy ww wh < <(awk -v c="Zantor.$window" '$1 == c' "$OUT/analysis.txt") || continue
            convert "$OUT/analysis.png" -crop "${ww}x${wh}+$((wx - ax))+$((wy - ay))" +repage \
                "$OUT/$(tr '[:upper:]' '[:lower:]' <<<"$window").png" || true
        done
        ztr_drive shut Zantor.Overview || true
        ztr_drive shut Zantor.Strings || true
        sleep 0.5
        ztr_drive command 1039 || true
        sleep 0.5
        ztr_drive command 1001 || true
        ztr_drive open "$(winepath -w "$(realpath "$SAMPLE")")" || true
        sleep 1.5

        # The compare of the sample with a copy that has a changed run and an inserted one, aligned.
        python3 - "$SAMPLE" "$COMPARED" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
data[0x40:0x48] = b'\xEE' * 8
data[0x200:0x200] = b'inserted'
open(sys.argv[2], 'wb').write(data)
PY
        ztr_drive command 1096 || true
        ztr_drive open "$(winepath -w "$(realpath "$COMPARED")")" || true
        sleep 2
        ztr_shot_capture "$OUT/compare.png" || true
        ztr_drive shut Zantor.Compare || true
        sleep 0.5

        # Saving over a file that changed on disk: the choice between overwriting it and Save As.
        ztr_drive command 1004 || true
        sleep 0.5
        ztr_drive chars c3 || true
        sleep 0.5
        printf 'changed on disk' >>"$SAMPLE"
        shot save-changed ztr_drive command 1002
        truncate -s 4096 "$SAMPLE"

        ztr_shot_stop
        echo "$language at DPI $dpi: $(ls "$OUT" | tr '\n' ' ')"
    done
    ztr_wine_stop
    ZTR_XVFB_PID=""
done
