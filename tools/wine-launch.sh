#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest: wine-launch.sh WINE PROGRAM [ARGS...]
# Now and then Wine 8 cannot set up a new process's address space (the shared user data page is taken),
# says so on stderr and exits before the program's first instruction. Only that launch is repeated: a
# program that ran, whatever its result, is never run again.
set -uo pipefail
wine="$1"
shift
# The failure is reported on Wine's err channel for its virtual memory: keep that one on.
export WINEDEBUG="${WINEDEBUG:+$WINEDEBUG,}err+virtual"
errors="$(mktemp "${TMPDIR:-/tmp}/ztr-launch.XXXXXX")"
trap 'rm -f "$errors"' EXIT
for attempt in 1 2 3 4 5; do
    "$wine" "$@" 2>"$errors"
    status=$?
    if [ "$status" -ne 0 ] && grep -qE 'failed to (map the shared user data|remap the process USD|open the USD section)' "$errors"; then
        echo "zantor tools: Wine could not start $1 (attempt $attempt): $(head -n1 "$errors")" >&2
        sleep 0.2
        continue
    fi
    cat "$errors" >&2
    exit "$status"
done
cat "$errors" >&2
exit "$status"
