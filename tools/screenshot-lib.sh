#!/usr/bin/env bash
# Shared by the screenshot scripts; sourced after setup.sh and wine-env.sh.
#   ztr_shot_prepare BUILD     builds Zantor and the driving helper ($BUILD/tools/ztr-drive.exe)
#   ztr_shot_stage BUILD DIR   copies Zantor into DIR as a portable install with a fresh settings file
#   ztr_shot_start DIR FILE    starts DIR/Zantor.exe on FILE and waits for its main window
#   ztr_drive ARGS...          runs the helper (see tools/ztr-drive.cpp for its verbs)
#   ztr_shot_capture OUT       saves the area around all windows of the program as OUT
set -euo pipefail

ztr_shot_prepare() {
    local root build="$1"
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    ztr_prepare_build "$root" "$build" >/dev/null
    ztr_build "$build" Zantor
    mkdir -p "$build/tools"
    ZTR_DRIVE="$build/tools/ztr-drive.exe"
    if [ ! -f "$ZTR_DRIVE" ] || [ "$root/tools/ztr-drive.cpp" -nt "$ZTR_DRIVE" ]; then
        x86_64-w64-mingw32-g++-posix -std=c++20 -municode -O1 -static -o "$ZTR_DRIVE" \
            "$root/tools/ztr-drive.cpp" -luser32
    fi
}

# Settings JSON on stdin.
ztr_shot_stage() {
    local build="$1" dir="$2"
    rm -rf "$dir"
    cp -r "$build/bin" "$dir"
    touch "$dir/zantor.portable"
    cat >"$dir/zantor.settings.json"
}

ztr_drive() { "$ZTR_WINE64" "$ZTR_DRIVE" "$@" 2>/dev/null </dev/null | tr -d '\r'; }

ztr_shot_start() {
    local dir="$1" file="$2"
    "$ZTR_WINE64" "$dir/Zantor.exe" "$(winepath -w "$(realpath "$file")")" >/dev/null 2>&1 </dev/null &
    ZTR_APP_PID=$!
    for _ in $(seq 300); do
        xwininfo -root -tree 2>/dev/null | grep -qE '"Zantor - [^"]*":' && break
        sleep 0.1
    done
    xwininfo -root -tree 2>/dev/null | grep -qE '"Zantor - [^"]*":' || { echo "Zantor's window did not appear" >&2; return 1; }
    sleep 3 # placement, the first frames
}

ztr_shot_stop() {
    if [ -n "${ZTR_APP_PID:-}" ]; then kill "$ZTR_APP_PID" 2>/dev/null || true; wait "$ZTR_APP_PID" 2>/dev/null || true; fi
    ZTR_APP_PID=""
}

ztr_shot_capture() {
    local out="$1" rect x y w h screen_w screen_h
    rect="$(ztr_drive rect)"
    read -r x y w h <<<"$rect"
    read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
    # Clamped to the screen: windows may reach past its edges.
    [ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
    [ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
    [ $((x + w)) -gt "$screen_w" ] && w=$((screen_w - x))
    [ $((y + h)) -gt "$screen_h" ] && h=$((screen_h - y))
    # A plain capture of the screen: what a person sees.
    mkdir -p "$(dirname "$out")"
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out"
    local colours
    colours="$(convert "$out" -format '%k' info:)"
    echo "Saved $out (${w}x${h}+${x}+${y}, $colours colours)"
    [ "$colours" -gt 8 ] || { echo "$out looks blank" >&2; return 1; }
}
