#!/usr/bin/env bash
# Kills saving child processes at random moments and prints the tally: 200 trials unless told otherwise.
# Usage: tests/document/save_crash_harness.sh [trials] [seed]   (after tools/test.sh built save_tests)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build-save}"
source "$ROOT/tools/wine-env.sh"
trap ztr_wine_stop EXIT
ztr_wine_start "$BUILD"
ZTR_CRASH_TRIALS="${1:-200}" ZTR_CRASH_SEED="${2:-1}" \
    "$ZTR_WINE64" "$BUILD/bin/save_tests.exe" --gtest_filter='SaveCrashSafety.*' --gtest_color=no
