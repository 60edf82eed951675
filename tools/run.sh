#!/usr/bin/env bash
# Installs what is missing, builds Zantor and starts it under Wine, optionally on a file.
set -eEuo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"

ztr_prepare_build "$ROOT" "$BUILD"
ztr_build "$BUILD" Zantor

args=()
if [ $# -ge 1 ]; then
    [ -e "$1" ] || ztr_fail "no such file: $1" "give the path of an existing file, or no argument"
    file="$(realpath "$1")"
fi

trap ztr_wine_stop EXIT
if [ -n "${DISPLAY:-}" ]; then
    # The caller's display: the window shows there.
    export ZTR_OWN_DISPLAY=0
    ztr_wine_start "$BUILD"
    if [ -n "${file:-}" ]; then args+=("$(winepath -w "$file")"); fi
    "$ZTR_WINE64" "$BUILD/bin/Zantor.exe" "${args[@]}"
    exit 0
fi

# No display (a server, a container): a private one, and a picture of what started.
ztr_install_packages imagemagick x11-utils
ztr_wine_start "$BUILD"
SHOT="$BUILD/run-screenshot.png"
echo "No display: Zantor runs on a private X display, $DISPLAY (Xvfb, ${ZTR_SCREEN:-1920x1080x24})."
echo "Reach it there (for example DISPLAY=$DISPLAY xdotool, or x11vnc -display $DISPLAY); Ctrl+C ends it."
if [ -n "${file:-}" ]; then args+=("$(winepath -w "$file")"); fi
"$ZTR_WINE64" "$BUILD/bin/Zantor.exe" "${args[@]}" </dev/null &
APP_PID=$!
for _ in $(seq 300); do
    xwininfo -root -tree 2>/dev/null | grep -qE '"Zantor( - [^"]*)?":' && break
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
done
if xwininfo -root -tree 2>/dev/null | grep -qE '"Zantor( - [^"]*)?":'; then
    sleep 2 # placement and the first frame
    import -window root "$SHOT"
    echo "The first frame is in $SHOT."
else
    echo "zantor tools: Zantor's window did not appear on $DISPLAY." >&2
fi
wait "$APP_PID"
