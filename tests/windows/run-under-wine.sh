#!/usr/bin/env bash
# Runs a Windows program under Wine, without a display. With $WINEPREFIX set the caller owns the
# prefix (and waits for its wineserver); otherwise a throwaway prefix is made and removed again.
set -uo pipefail

wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: nothing here needs them, and their installers would only be offered.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset DISPLAY WAYLAND_DISPLAY

if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX="$(mktemp -d)"
    export WINEPREFIX
    trap '"$wineserver" -w; rm -rf "$WINEPREFIX"' EXIT
fi

"$wine" "$@"
