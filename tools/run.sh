#!/usr/bin/env bash
# Installs what is missing, builds Zantor and starts it under Wine, optionally on a file.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"

ztr_prepare_build "$ROOT" "$BUILD"
cmake --build "$BUILD" -j "$(nproc)" --target Zantor

# Use the caller's display when there is one, else a private Xvfb.
if [ -n "${DISPLAY:-}" ]; then export ZTR_OWN_DISPLAY=0; fi
trap ztr_wine_stop EXIT
ztr_wine_start "$BUILD"
args=()
if [ $# -ge 1 ]; then args+=("$(winepath -w "$(realpath "$1")")"); fi
"$ZTR_WINE64" "$BUILD/bin/Zantor.exe" "${args[@]}"
