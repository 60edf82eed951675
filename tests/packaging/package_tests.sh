#!/usr/bin/env bash
# Builds the release packages of a build and tries them under Wine the way a Windows user would: the
# zip unpacked and run portable; the MSI installed, started, installed again, upgraded, refused as a
# downgrade and uninstalled. Uses its own Wine prefix, wineserver and display, so it disturbs no
# other test. Usage: package_tests.sh BUILD_DIR (the build must contain Zantor.exe).
set -eEuo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "${1:-${ZTR_BUILD_DIR:-$ROOT/build}}" && pwd)"
source "$ROOT/tools/setup.sh"
source "$ROOT/tools/wine-env.sh"
source "$ROOT/tools/package-lib.sh"

ztr_install_packages msitools wixl zip unzip x11-utils

WORK="$BUILD/package-test"
PREFIX="$BUILD/package-prefix"
FAILURES=0
APP_PID=""

check() {
    local what="$1"; shift
    if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; FAILURES=$((FAILURES + 1)); fi
}

# --- the packages: this version, a rebuild of it (a new product code) and the next version ---
VERSION="$(ztr_project_version "$BUILD")"
minor="${VERSION#*.}"; minor="${minor%%.*}"
NEXT="${VERSION%%.*}.$(printf "%0${#minor}d" $((10#$minor + 1)))"
rm -rf "$WORK"
mkdir -p "$WORK/dist" "$WORK/rebuilt" "$WORK/next"
ztr_package "$BUILD" "$WORK/dist" >/dev/null
ztr_package_msi "$BUILD" "$WORK/rebuilt" "$VERSION" >/dev/null
ztr_package_msi "$BUILD" "$WORK/next" "$NEXT" >/dev/null
ZIP="$WORK/dist/Zantor-$VERSION-x64.zip"
MSI="$WORK/dist/Zantor-$VERSION-x64.msi"
MSI_REBUILT="$WORK/rebuilt/Zantor-$VERSION-x64.msi"
MSI_NEXT="$WORK/next/Zantor-$NEXT-x64.msi"
echo "Packages of $VERSION (and $NEXT for the upgrade) in $WORK"

# --- a fresh prefix of our own: an install left over from an aborted run would skew the counts ---
WINEPREFIX="$PREFIX" wineserver -k >/dev/null 2>&1 || true
rm -rf "$PREFIX"
stop_all() {
    if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; wait "$APP_PID" 2>/dev/null || true; fi
    ztr_wine_stop
}
trap stop_all EXIT
ztr_wine_start "$BUILD" "$PREFIX"
# Shortcuts would otherwise become menu entries in the real user's desktop.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

wine_path() { winepath -w "$1" 2>/dev/null; }
msiexec_run() { "$ZTR_WINE64" msiexec "$@" >/dev/null 2>&1 </dev/null; }
reg_query() { "$ZTR_WINE64" reg query "$@" 2>/dev/null </dev/null | tr -d '\r'; }

# Value WANTED of every key under KEY whose value NAME is "Zantor", one a line.
zantor_values() {
    reg_query "$1" /s | awk -v RS= -v name="$2" -v wanted="$3" '
        $0 ~ ("(^|\n)[ \t]+" name "[ \t]+REG_SZ[ \t]+Zantor(\n|$)") {
            if (match($0, wanted "[ \t]+REG_[A-Z_]+[ \t]+[^\n]*")) {
                v = substr($0, RSTART, RLENGTH); sub("^" wanted "[ \t]+REG_[A-Z_]+[ \t]+", "", v); print v
            } else print "(no " wanted ")" }'
}
# DisplayVersion of every uninstall entry named Zantor.
zantor_entries() { zantor_values 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' DisplayName DisplayVersion; }
entries_are() {
    local found
    found="$(zantor_entries)"
    [ "$found" = "$1" ] ||
        { echo "      uninstall entries: ${found:-none}${found:+ (${found//$'\n'/, })}; expected: ${1:-none}"; return 1; }
}

SAMPLE="$WORK/package-sample.bin"
head -c 4096 /dev/urandom >"$SAMPLE"
TITLE="Zantor - package-sample.bin"

# Starts a Zantor.exe on the sample and waits for its main window; the title comes from the language
# files (without them it would read "app.title - ...").
start_program() {
    "$ZTR_WINE64" "$1" "$(wine_path "$SAMPLE")" >/dev/null 2>&1 </dev/null &
    APP_PID=$!
    for _ in $(seq 600); do
        xwininfo -root -tree 2>/dev/null | grep -qF "\"$TITLE\":" && return 0
        kill -0 "$APP_PID" 2>/dev/null || { echo "      $1 ended without a window"; return 1; }
        sleep 0.1
    done
    echo "      no \"$TITLE\" window; top-level windows:"
    xwininfo -root -children 2>/dev/null | grep '"' | sed 's/^/        /' | head -20
    return 1
}
stop_program() {
    if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; wait "$APP_PID" 2>/dev/null || true; fi
    APP_PID=""
}

all_nonempty() { local f; for f in "$@"; do [ -s "$f" ] || return 1; done; }
empty_file() { [ -f "$1" ] && [ ! -s "$1" ]; }
count_files() { find "$1" -maxdepth 1 -type f -name "$2" 2>/dev/null | wc -l; }
same_count() { [ "$(count_files "$1" "$3")" -eq "$(count_files "$2" "$3")" ] && [ "$(count_files "$1" "$3")" -gt 0 ]; }
has_settings_version() { grep -q "\"appVersion\": *\"v$VERSION\"" "$1" 2>/dev/null; }

# --- the portable zip ---
PORTABLE="$WORK/portable"
rm -rf "$PORTABLE"
mkdir -p "$PORTABLE"
check "the zip unpacks" unzip -q "$ZIP" -d "$PORTABLE"
P="$PORTABLE/Zantor-$VERSION-x64"
check "the zip holds one folder Zantor-$VERSION-x64" [ "$(ls -A "$PORTABLE")" = "Zantor-$VERSION-x64" ]
check "it holds Zantor.exe" [ -f "$P/Zantor.exe" ]
check "it holds README.txt and LICENSE.txt" all_nonempty "$P/README.txt" "$P/LICENSE.txt"
check "it holds the empty portable marker" empty_file "$P/zantor.portable"
check "it holds every language file" same_count "$P/resources/strings" "$ROOT/resources/strings" '*.txt'
check "it holds every example pattern" same_count "$P/examples/patterns" "$ROOT/examples/patterns" '*.zsp'
if check "the unpacked Zantor.exe shows \"$TITLE\"" start_program "$P/Zantor.exe"; then
    check "it wrote its settings beside itself (v$VERSION)" has_settings_version "$P/zantor.settings.json"
fi
stop_program

# --- the installer ---
PF="$PREFIX/drive_c/Program Files/Zantor"
OPEN_KEY='HKLM\Software\Classes\*\shell\Zantor'
start_menu_links() { find "$PREFIX/drive_c" -path '*Start Menu*' -iname 'Zantor.lnk' 2>/dev/null; }
shortcut_starts_program() {
    local link
    link="$(start_menu_links | head -n 1)"
    [ -n "$link" ] && grep -aqF 'C:\Program Files\Zantor\Zantor.exe' "$link"
}
open_command_is_quoted() {
    reg_query "$OPEN_KEY\\command" /ve | grep -qF '"C:\Program Files\Zantor\Zantor.exe" "%1"'
}
settings_in_profile() {
    [ -n "$(find "$PREFIX/drive_c/users" -path '*AppData/Local/Zantor/zantor.settings.json' 2>/dev/null)" ] &&
        [ ! -e "$PF/zantor.settings.json" ]
}
# Apps and Features shows a Windows Installer product with the icon it registered.
product_icon_is_ours() {
    local icon
    icon="$(zantor_values 'HKLM\Software\Classes\Installer\Products' ProductName ProductIcon)"
    [ -n "$icon" ] && cmp -s "$(winepath -u "$icon" 2>/dev/null)" "$ROOT/src/app/Zantor.ico"
}
key_absent() { ! "$ZTR_WINE64" reg query "$1" >/dev/null 2>&1 </dev/null; }
program_files_gone() { [ ! -e "$PF/Zantor.exe" ] && [ ! -e "$PF/resources" ] && [ ! -e "$PF/examples" ]; }
refused() { ! "$@"; }

check "the $VERSION MSI installs silently" msiexec_run /i "$(wine_path "$MSI")" /qn
check "Zantor.exe is in Program Files\\Zantor" [ -f "$PF/Zantor.exe" ]
check "with every language file" same_count "$PF/resources/strings" "$ROOT/resources/strings" '*.txt'
check "and every example pattern" same_count "$PF/examples/patterns" "$ROOT/examples/patterns" '*.zsp'
check "and no portable marker" [ ! -e "$PF/zantor.portable" ]
check "a Start menu shortcut starts the installed program" shortcut_starts_program
check "one uninstall entry, version $VERSION" entries_are "$VERSION"
check "the entry shows Zantor's icon" product_icon_is_ours
check "\"Open with Zantor\" runs the quoted program on the quoted file" open_command_is_quoted
if check "the installed Zantor.exe shows \"$TITLE\"" start_program 'C:\Program Files\Zantor\Zantor.exe'; then
    check "it keeps its settings in the user's profile, not beside itself" settings_in_profile
fi
stop_program

check "installing the same MSI again succeeds" msiexec_run /i "$(wine_path "$MSI")" /qn
check "and leaves one uninstall entry" entries_are "$VERSION"
check "a rebuilt $VERSION MSI installs over it" msiexec_run /i "$(wine_path "$MSI_REBUILT")" /qn
check "and leaves one uninstall entry" entries_are "$VERSION"
check "the $NEXT MSI installs over it" msiexec_run /i "$(wine_path "$MSI_NEXT")" /qn
check "and leaves one uninstall entry, version $NEXT" entries_are "$NEXT"
check "the program is still there" [ -f "$PF/Zantor.exe" ]
check "the $VERSION MSI is refused now (a downgrade)" refused msiexec_run /i "$(wine_path "$MSI")" /qn
check "and the $NEXT entry stays" entries_are "$NEXT"

check "uninstalling succeeds" msiexec_run /x "$(wine_path "$MSI_NEXT")" /qn
check "the program files are gone" program_files_gone
check "the uninstall entry is gone" entries_are ""
check "the Start menu shortcut is gone" [ -z "$(start_menu_links)" ]
check "\"Open with Zantor\" is gone" key_absent "$OPEN_KEY"

if [ "$FAILURES" -gt 0 ]; then
    echo "$FAILURES package check(s) failed"
    exit 1
fi
echo "All package checks passed"
