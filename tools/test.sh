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
# A second compiler over the product's sources; ZTR_CLANG_CHECK=0 skips it while working on one subsystem.
if [ "${ZTR_CLANG_CHECK:-1}" != 0 ]; then
    bash "$ROOT/tools/clang-check.sh" "$BUILD" ||
        ztr_fail "clang rejected a source file (its message above)." "fix it, or run tools/clang-check.sh alone"
fi

trap ztr_wine_stop EXIT
ztr_wine_start "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j "${ZTR_TEST_JOBS:-$(nproc)}" "$@"
