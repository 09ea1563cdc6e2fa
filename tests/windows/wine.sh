#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine, in the given Wine prefix: the emulator through which ctest
# runs the Windows build's tests. When no display is set, it uses the virtual display of the
# Wine session that scripts/wine-session.sh keeps up for that prefix.
# Usage: wine.sh <Wine prefix> <program.exe> [arguments...]
set -eu
WINEPREFIX=$(realpath -m "$1")
shift
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: Wine would otherwise offer to download them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ -z "${DISPLAY:-}" ] && [ -s "$WINEPREFIX/sorvane-session/display" ]; then
    DISPLAY=$(cat "$WINEPREFIX/sorvane-session/display")
    export DISPLAY
fi
for loader in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
    if [ -x "$loader" ]; then
        exec "$loader" "$@"
    fi
done
echo "wine.sh: no 64-bit Wine loader (install wine64)" >&2
exit 127
