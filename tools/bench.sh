#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine: bash tools/bench.sh [name ...] (default: all).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"

ztr_prepare_build "$ROOT" "$BUILD"
if [ $# -gt 0 ]; then names=("$@"); else
    mapfile -t names < <(cd "$BUILD/bin" 2>/dev/null; cmake --build "$BUILD" --target help | sed -n 's/^\([a-z0-9_]*_bench\):.*/\1/p')
fi
ztr_build "$BUILD" "${names[@]}"

trap ztr_wine_stop EXIT
ztr_wine_start "$BUILD"
for n in "${names[@]}"; do
    echo "== $n"
    "$ZTR_WINE64" "$BUILD/bin/$n.exe"
done
