#!/usr/bin/env bash
# Installs what is missing, builds Zantor and its tests for Windows x64 and runs every test under Wine.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"

ztr_prepare_build "$ROOT" "$BUILD"
# ZTR_BUILD_TARGETS limits the build to some targets (for working on one subsystem).
# shellcheck disable=SC2086
ztr_build "$BUILD" ${ZTR_BUILD_TARGETS:-}

trap ztr_wine_stop EXIT
ztr_wine_start "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j "${ZTR_TEST_JOBS:-$(nproc)}" "$@"
