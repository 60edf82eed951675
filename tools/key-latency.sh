#!/usr/bin/env bash
# Key-to-screen latency of Zantor beside the minimal GDI programs, measured from outside through XTest and the
# X screen: bash tools/key-latency.sh [--quick]   (see tools/key-latency.py for what it measures)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"
source "$ROOT/tools/screenshot-lib.sh"

ztr_shot_prepare "$BUILD"
ztr_build "$BUILD" minimal_window_bench_app
trap ztr_wine_stop EXIT
ztr_wine_start "$BUILD"
python3 "$ROOT/tools/key-latency.py" --bin "$BUILD/bin" --wine "$ZTR_WINE64" --drive "$ZTR_DRIVE" \
    --work "$BUILD/key-latency" "$@"
