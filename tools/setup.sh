#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, only when something is missing.
# Sourced by test.sh, run.sh and the other tools; safe to run again and again.
set -eEuo pipefail

# Never a silent exit: say which command failed and where.
ztr_on_error() {
    local status=$? command="$1" where="$2"
    echo "zantor tools: '$command' failed with status $status ($where)" >&2
}
trap 'ztr_on_error "$BASH_COMMAND" "${BASH_SOURCE[0]}:$LINENO"' ERR

# Prints a message and a hint, then stops the calling script.
ztr_fail() {
    echo "zantor tools: $1" >&2
    [ $# -ge 2 ] && echo "  how to fix: $2" >&2
    trap - ERR
    exit 1
}

ZTR_APT_PACKAGES=(
    cmake ninja-build
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb xauth x11-utils imagemagick
    googletest nlohmann-json3-dev python3 clang
    fonts-dejavu-core fonts-wqy-microhei fonts-thai-tlwg fonts-lohit-deva
    msitools wixl zip unzip
)

ztr_missing_packages() {
    local missing=() p
    for p in "${ZTR_APT_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[*]:-}"
}

# Installs the given packages (default: the build's) when any is missing.
ztr_install_packages() {
    command -v dpkg-query >/dev/null 2>&1 ||
        ztr_fail "dpkg-query not found: these tools need Debian 12 (or a derivative) with apt." \
                 "install the packages by hand: ${ZTR_APT_PACKAGES[*]}"
    local saved=("${ZTR_APT_PACKAGES[@]}")
    [ $# -gt 0 ] && ZTR_APT_PACKAGES=("$@")
    local missing
    missing="$(ztr_missing_packages)"
    ZTR_APT_PACKAGES=("${saved[@]}")
    [ -z "${missing// /}" ] && return 0
    echo "Installing the missing Debian packages: $missing"
    local SUDO=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 ||
            ztr_fail "packages are missing and this user is not root and has no sudo." \
                     "run as root once, or: apt-get install $missing"
        SUDO=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -q ||
        ztr_fail "apt-get update failed." "check the network and /etc/apt/sources.list, then run again"
    # shellcheck disable=SC2086
    "${SUDO[@]}" apt-get install -y -q --no-install-recommends $missing ||
        ztr_fail "apt-get install failed for: $missing" "read apt's message above, then run again"
}

ztr_install_dependencies() {
    ztr_install_packages
    local tool
    for tool in cmake ninja x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres Xvfb wineserver clang++; do
        command -v "$tool" >/dev/null 2>&1 ||
            ztr_fail "'$tool' is still missing after the install." "apt-get install --reinstall ${ZTR_APT_PACKAGES[*]}"
    done
}

# Installs what is missing and configures the Windows build in the given directory.
ztr_prepare_build() {
    local root="$1" build="$2"
    ztr_install_dependencies
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZTR_WARNINGS_AS_ERRORS=ON \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" ||
        ztr_fail "configuring the build in $build failed (CMake's message above)." "remove $build and run again"
}

# Builds the given targets (all when none), honouring ZTR_BUILD_JOBS.
ztr_build() {
    local build="$1"; shift
    local targets=() t
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$build" -j "${ZTR_BUILD_JOBS:-$(nproc)}" "${targets[@]}" ||
        ztr_fail "the build failed (compiler output above)." "fix the error, then run again"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    ztr_install_dependencies
fi
