#!/usr/bin/env bash
# Compiles every file under src/ with clang for the Windows x64 target (syntax only, warnings as errors),
# so that code GCC accepts but another compiler rejects is caught before a native build meets it.
# Usage: tools/clang-check.sh BUILD_DIR   (the build provides the generated headers and the JSON headers)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-${ZTR_BUILD_DIR:-$ROOT/build}}"
CLANG="${ZTR_CLANG:-clang++}"
GXX="${ZTR_MINGW_GXX:-x86_64-w64-mingw32-g++-posix}"

command -v "$CLANG" >/dev/null 2>&1 || { echo "clang-check: '$CLANG' not found (apt-get install clang)" >&2; exit 1; }
[ -f "$BUILD/generated/ZantorVersion.h" ] || { echo "clang-check: configure the build in $BUILD first" >&2; exit 1; }

# clang takes the C++ library of the same mingw-w64 GCC the build uses: its headers, in its search order.
mapfile -t system_dirs < <("$GXX" -std=c++20 -E -x c++ - -v </dev/null 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list./p' | sed -n 's/^ \(\/.*\)$/\1/p')
[ ${#system_dirs[@]} -gt 0 ] || { echo "clang-check: could not read the include folders of $GXX" >&2; exit 1; }

flags=(--target=x86_64-w64-mingw32 -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-unknown-pragmas
       -nostdinc++ -DUNICODE -D_UNICODE -DNOMINMAX -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00
       -I"$ROOT/src" -I"$BUILD/generated" -isystem "$BUILD/third_party/include")
for dir in "${system_dirs[@]}"; do
    case "$dir" in *"/include/c++"*) flags+=(-isystem "$dir") ;; esac
done

export CLANG
failed="$(mktemp)"
trap 'rm -f "$failed"' EXIT
find "$ROOT/src" -name '*.cpp' -print0 | sort -z |
    xargs -0 -P "${ZTR_BUILD_JOBS:-$(nproc)}" -I{} sh -c '"$CLANG" "$@" "{}" || echo "{}" >>"'"$failed"'"' _ "${flags[@]}"

count="$(find "$ROOT/src" -name '*.cpp' | wc -l)"
if [ -s "$failed" ]; then
    echo "clang-check: $(wc -l <"$failed") of $count files failed:" >&2
    sed 's/^/  /' "$failed" >&2
    exit 1
fi
echo "clang-check: $count files compile cleanly with $("$CLANG" --version | head -1)"
