#!/usr/bin/env bash
# Writes the release packages of a built Zantor; sourced after setup.sh.
#   ztr_package BUILD DIST [VERSION]   DIST/Zantor-VERSION-x64.zip and DIST/Zantor-VERSION-x64.msi
# VERSION defaults to the project's, as CMake configured it in BUILD.
set -eEuo pipefail

ZTR_PACKAGE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The version from project() in CMakeLists.txt, as the configured build recorded it.
ztr_project_version() {
    local build="$1" version
    [ -f "$build/CMakeCache.txt" ] ||
        ztr_fail "$build is not a configured build (no CMakeCache.txt)." "run tools/package.sh, which configures it"
    version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
    [ -n "$version" ] ||
        ztr_fail "$build/CMakeCache.txt names no CMAKE_PROJECT_VERSION." "remove $build and run again"
    echo "$version"
}

# Windows text files: the licence and the README open in any editor there.
ztr_copy_crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }

# What both packages install: the program, its language files and the example patterns.
ztr_stage_program() {
    local build="$1" dir="$2" root="$ZTR_PACKAGE_ROOT"
    rm -rf "$dir"
    mkdir -p "$dir/resources/strings" "$dir/examples/patterns"
    cp "$build/bin/Zantor.exe" "$dir/"
    cp "$root"/resources/strings/*.txt "$dir/resources/strings/"
    cp "$root"/examples/patterns/*.zsp "$dir/examples/patterns/"
}

ztr_package_zip() {
    local build="$1" dist="$2" version="$3" root="$ZTR_PACKAGE_ROOT"
    local name="Zantor-$version-x64" work="$build/package/zip"
    ztr_stage_program "$build" "$work/$name"
    ztr_copy_crlf "$root/LICENSE" "$work/$name/LICENSE.txt"
    sed "s/@VERSION@/$version/g" "$root/packaging/README.txt" >"$work/README.tmp"
    ztr_copy_crlf "$work/README.tmp" "$work/$name/README.txt"
    rm "$work/README.tmp"
    # The marker keeps the settings beside the program.
    : >"$work/$name/zantor.portable"
    # zip adds to an existing archive: start afresh.
    rm -f "$dist/$name.zip"
    (cd "$work" && zip -q -r -X "$dist/$name.zip" "$name") ||
        ztr_fail "zip could not write $dist/$name.zip." "check that $dist is writable and has space"
    echo "Wrote $dist/$name.zip"
}

ztr_package_msi() {
    local build="$1" dist="$2" version="$3" root="$ZTR_PACKAGE_ROOT"
    local name="Zantor-$version-x64" work="$build/package/msi"
    # wixl takes relative sources only: it runs inside the staging folder.
    ztr_stage_program "$build" "$work/files"
    cp "$root/src/app/Zantor.ico" "$work/files/"
    (cd "$work/files" && find ./resources ./examples -type f | LC_ALL=C sort |
        wixl-heat -p ./ --var var.SourceDir --directory-ref INSTALLDIR --component-group DataFiles --win64) \
        >"$work/data.wxs" ||
        ztr_fail "wixl-heat could not list the data files." "apt-get install --reinstall wixl"
    rm -f "$dist/$name.msi"
    (cd "$work/files" && wixl -a x64 -D Version="$version" -D SourceDir=. -D Win64=yes \
        -o "$dist/$name.msi" "$root/packaging/zantor.wxs" "$work/data.wxs") ||
        ztr_fail "wixl could not build $dist/$name.msi (its message above)." \
                 "check packaging/zantor.wxs against what wixl supports"
    [ -s "$dist/$name.msi" ] || ztr_fail "wixl wrote no $dist/$name.msi." "run wixl -v by hand in $work/files"
    echo "Wrote $dist/$name.msi"
}

ztr_package() {
    local build="$1" dist="$2" version="${3:-}"
    ztr_install_packages msitools wixl zip
    [ -n "$version" ] || version="$(ztr_project_version "$build")"
    # Windows Installer reads major.minor[.build] with numbers up to 255.65535.65535.
    [[ "$version" =~ ^[0-9]{1,3}\.[0-9]{1,5}(\.[0-9]{1,5})?$ ]] ||
        ztr_fail "'$version' is not a version Windows Installer accepts." "use major.minor or major.minor.build, e.g. 2.05"
    [ -f "$build/bin/Zantor.exe" ] ||
        ztr_fail "$build/bin/Zantor.exe is missing." "build it first: tools/package.sh does"
    mkdir -p "$dist"
    dist="$(cd "$dist" && pwd)"
    ztr_package_zip "$build" "$dist" "$version"
    ztr_package_msi "$build" "$dist" "$version"
}
