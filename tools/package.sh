#!/usr/bin/env bash
# Builds Zantor and writes its release packages into dist/: a portable zip and a per-machine MSI.
#   ZTR_BUILD_DIR         the build to use (default build/)
#   ZTR_DIST_DIR          where the packages go (default dist/)
#   ZTR_PACKAGE_VERSION   a version other than the project's, e.g. to try an upgrade
set -eEuo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZTR_BUILD_DIR:-$ROOT/build}"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/package-lib.sh"

ztr_prepare_build "$ROOT" "$BUILD"
ztr_build "$BUILD" Zantor
ztr_package "$BUILD" "${ZTR_DIST_DIR:-$ROOT/dist}" "${ZTR_PACKAGE_VERSION:-}"
