#!/usr/bin/env bash
# Checks that no file under src/ includes a header of a folder above its own, lowest layer first.
# Run by the test suite; prints each offending include.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LAYERS=(base ui document encoding i18n settings structpattern bookmarks hexview search compare
        compare/ui search/ui structpattern/ui analysis analysis/ui bookmarks/ui app)

# The layer of a path below src/ (the longest folder that matches).
layer_of() {
    local path="$1" best=-1 best_len=0 i
    for i in "${!LAYERS[@]}"; do
        local name="${LAYERS[$i]}"
        if [[ "$path" == "$name/"* ]] && [ ${#name} -gt $best_len ]; then best=$i; best_len=${#name}; fi
    done
    echo "$best"
}

status=0
while IFS= read -r file; do
    rel="${file#"$ROOT/src/"}"
    own="$(layer_of "$rel")"
    if [ "$own" -lt 0 ]; then echo "$rel: folder not in the layer list"; status=1; continue; fi
    while IFS= read -r included; do
        target="$(layer_of "$included")"
        [ "$target" -lt 0 ] && continue # a system or same-folder header
        if [ "$target" -gt "$own" ]; then
            echo "$rel includes $included (${LAYERS[$target]} is above ${LAYERS[$own]})"
            status=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$ROOT/src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
if [ "$status" -eq 0 ]; then echo "layers: no file includes a header of a folder above it"; fi
exit "$status"
