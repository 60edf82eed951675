#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, only when something is missing.
# Sourced by test.sh and run.sh; safe to run again and again.
set -euo pipefail

ZTR_APT_PACKAGES=(
    cmake ninja-build
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb xauth x11-utils imagemagick
    googletest
    fonts-dejavu-core fonts-wqy-microhei fonts-thai-tlwg
)

ztr_missing_packages() {
    local missing=()
    for p in "${ZTR_APT_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]:-}"
}

ztr_install_dependencies() {
    local missing
    missing="$(ztr_missing_packages)"
    [ -z "${missing// /}" ] && return 0
    echo "Installing: $missing"
    local SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing
}

# Installs what is missing and configures the Windows build in the given directory.
ztr_prepare_build() {
    local root="$1" build="$2"
    ztr_install_dependencies
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    ztr_install_dependencies
fi
