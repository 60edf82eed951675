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

# Every skipped test with its reason, from the log of the run that just ended: ctest names them but
# prints the output of failed tests only.
ztr_skip_summary() {
    local log="$1"
    awk -v root="$ROOT/" '
        /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name)
                                   reason = ""; where = ""; marked = 0; inside = 0; next }
        /: Skipped$/ { where = $0; sub(/: Skipped$/, "", where)
                       if (index(where, root) == 1) where = substr(where, length(root) + 1)
                       marked = 1; inside = 1; next }
        /^\[  SKIPPED \] / { if (!marked && reason == "") { reason = $0; sub(/^\[  SKIPPED \] /, "", reason) }
                             inside = 0; next }
        inside { reason = reason (reason == "" ? "" : " ") $0; next }
        /^Skip regular expression found in output/ {
            count++
            line[count] = "  " name ": " (reason == "" ? "(no reason given)" : reason) (where == "" ? "" : " [" where "]")
        }
        END {
            if (count == 0) exit
            print ""
            print count " skipped test" (count == 1 ? "" : "s") ", with the reason each gave:"
            for (i = 1; i <= count; i++) print line[i]
        }' "$log"
}

trap ztr_wine_stop EXIT
ztr_wine_start "$BUILD"
# One idle program keeps Wine's desktop open: without it, a test that finds the desktop closed starts its
# process, which holds the test's output open a second after the test ends. wineserver -k ends it. The
# tests start once it has the desktop up, so that none of them starts the desktop while it comes up.
if [ -f "$BUILD/bin/desktop_keeper.exe" ]; then
    ready="$BUILD/Testing/Temporary/.ztr-desktop-ready"
    mkdir -p "$BUILD/Testing/Temporary"
    rm -f "$ready"
    "$ZTR_WINE64" "$BUILD/bin/desktop_keeper.exe" "Z:${ready//\//\\}" >/dev/null 2>&1 </dev/null &
    keeper=$!
    for _ in $(seq 600); do
        [ -f "$ready" ] && break
        kill -0 "$keeper" 2>/dev/null || break
        sleep 0.1
    done
    [ -f "$ready" ] || ztr_fail "the desktop keeper did not bring Wine's desktop up (WINEPREFIX=$WINEPREFIX)." \
                              "run '$ZTR_WINE64 $BUILD/bin/desktop_keeper.exe' by hand with WINEDEBUG=err+all and read Wine's message"
fi
# Wine's own error messages stay on for the tests (only its fixme notes are off): a process that Wine
# fails to start then says why in the test's output, where with -all it ended without a word.
export WINEDEBUG=fixme-all
mkdir -p "$BUILD/Testing/Temporary"
started="$BUILD/Testing/Temporary/.ztr-run-started"
touch "$started"
status=0
ctest --test-dir "$BUILD" --output-on-failure -j "${ZTR_TEST_JOBS:-$(nproc)}" "$@" || status=$?
log="$BUILD/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && [ "$log" -nt "$started" ]; then ztr_skip_summary "$log"; fi
exit "$status"
