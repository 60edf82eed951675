#!/usr/bin/env bash
# A private Wine prefix in the build directory, an Xvfb display and a persistent wineserver.
# Sourced; call ztr_wine_start BUILD_DIR [PREFIX], then ztr_wine_stop when done. PREFIX (default
# BUILD_DIR/wineprefix) gives a test its own prefix, and with it its own wineserver.
set -eEuo pipefail

ZTR_WINE64=""
ZTR_XVFB_PID=""

# The wine64 loader itself (the "wine" wrapper nags about a missing 32-bit Wine). Looked up only
# when Wine is started, after setup.sh has installed it.
ztr_find_wine() {
    local p
    for p in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64; do
        if [ -x "$p" ]; then ZTR_WINE64="$p"; return 0; fi
    done
    ZTR_WINE64="$(command -v wine64 || command -v wine || true)"
    [ -n "$ZTR_WINE64" ] || { echo "zantor tools: Wine is not installed (no wine64 loader found)." >&2
                              echo "  how to fix: apt-get install wine wine64" >&2; exit 1; }
}

# Starts an Xvfb of our own on the first free display from :90 and exports DISPLAY.
ztr_start_display() {
    # Other runs on this machine look for a free number at the same time: a display counts as ours only
    # when our Xvfb holds its lock and its socket; an Xvfb that lost the race exits, and the next number
    # is tried. Otherwise this run would draw on another run's screen and lose it when that run ends.
    local n=90 tries=0 owner
    while :; do
        while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
        Xvfb ":$n" -screen 0 "${ZTR_SCREEN:-1920x1080x24}" -nolisten tcp >/dev/null 2>&1 &
        ZTR_XVFB_PID=$!
        for _ in $(seq 100); do
            kill -0 "$ZTR_XVFB_PID" 2>/dev/null || break
            owner="$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock" || true)"
            [ "$owner" = "$ZTR_XVFB_PID" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.1
        done
        owner="$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock" || true)"
        if kill -0 "$ZTR_XVFB_PID" 2>/dev/null && [ "$owner" = "$ZTR_XVFB_PID" ] && [ -e "/tmp/.X11-unix/X$n" ]; then
            break
        fi
        kill "$ZTR_XVFB_PID" 2>/dev/null || true
        wait "$ZTR_XVFB_PID" 2>/dev/null || true
        ZTR_XVFB_PID=""
        tries=$((tries + 1))
        [ "$tries" -lt 10 ] || { echo "zantor tools: Xvfb did not start on any display from :90 to :$n." >&2
                                 echo "  how to fix: apt-get install xvfb xauth; check that /tmp is writable" >&2; exit 1; }
        n=$((n + 1))
    done
    export DISPLAY=":$n"
}

ztr_wine_start() {
    local build="$1"
    ztr_find_wine
    export WINEPREFIX="${2:-$build/wineprefix}"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win64

    # Wine must see a display on its first start, or the screen stays 1024x768 until the server restarts.
    if [ -z "${DISPLAY:-}" ] || [ "${ZTR_OWN_DISPLAY:-1}" = 1 ]; then
        ztr_start_display
    fi

    # Output redirected: processes spawned by the first Wine process keep inherited pipes open.
    wineserver -p >/dev/null 2>&1 </dev/null || true
    if [ ! -f "$WINEPREFIX/.ztr-ready-3" ]; then
        echo "Creating the Wine prefix in $WINEPREFIX ..."
        "$ZTR_WINE64" wineboot --init >/dev/null 2>&1 </dev/null || true
        # No Windows fonts under Wine: map the names the program asks for.
        local key='HKCU\Software\Wine\Fonts\Replacements'
        for f in "Consolas=DejaVu Sans Mono" "Courier New=DejaVu Sans Mono" "Segoe UI=DejaVu Sans" \
                 "Tahoma=DejaVu Sans" "Microsoft Sans Serif=DejaVu Sans"; do
            "$ZTR_WINE64" reg add "$key" /v "${f%%=*}" /t REG_SZ /d "${f#*=}" /f >/dev/null 2>&1 </dev/null || true
        done
        # The UI faces have no CJK, Thai or Devanagari glyphs: link them to fonts that do, as Windows links
        # its UI fonts, so menus, dialogs and lists in those languages show text rather than boxes.
        local links='wqy-microhei.ttc,WenQuanYi Micro Hei\0Loma.ttf,Loma\0Lohit-Devanagari.ttf,Lohit Devanagari'
        # Wine links by face name, so the bold faces (captions, headers) need entries of their own.
        for face in "Tahoma" "DejaVu Sans" "DejaVu Sans Bold" "DejaVu Sans Mono" "DejaVu Sans Mono Bold" "Segoe UI" \
                    "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2"; do
            "$ZTR_WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
                /v "$face" /t REG_MULTI_SZ /d "$links" /f >/dev/null 2>&1 </dev/null || true
        done
        # Without a window manager, Wine waits for one on every window it destroys.
        "$ZTR_WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null || true
        touch "$WINEPREFIX/.ztr-ready-3"
    fi
    # Start Wine's services now, with output redirected, so that no test inherits them.
    "$ZTR_WINE64" wineboot >/dev/null 2>&1 </dev/null || true
}

ztr_wine_stop() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "$ZTR_XVFB_PID" ]; then kill "$ZTR_XVFB_PID" 2>/dev/null || true; wait "$ZTR_XVFB_PID" 2>/dev/null || true; fi
}
