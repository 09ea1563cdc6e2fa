#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts or stops one Wine session for a Wine prefix: a virtual X display with a window manager,
# a wineserver that stays up between programs and Wine's own background processes, started once.
# Programs run in between (through tests/windows/wine.sh) then start in a tenth of a second, and
# none of them leaves a background process holding its caller's output open.
# Usage: wine-session.sh start|stop <Wine prefix>
set -euo pipefail

action=$1
export WINEPREFIX
WINEPREFIX=$(realpath -m "$2")
session="$WINEPREFIX/sorvane-session"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName="wine-session"
# shellcheck source=tests/helpers.sh
. "$here/../tests/helpers.sh"
waitForInterval=0.05
wine="$here/../tests/windows/wine.sh"

wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

stop() {
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    if [ -s "$session/wm.pid" ]; then
        kill "$(cat "$session/wm.pid")" 2>/dev/null || true
    fi
    rm -f "$session/wm.pid" "$session/wm-ready"
    if [ -s "$session/xvfb.pid" ]; then
        kill "$(cat "$session/xvfb.pid")" 2>/dev/null || true
    fi
    rm -f "$session/display" "$session/xvfb.pid"
}

case "$action" in
    start)
        stop
        mkdir -p "$session"
        # A display of the server's choosing, as large as a common laptop screen.
        Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$session/display.new" > "$session/xvfb.log" 2>&1 &
        echo $! > "$session/xvfb.pid"
        waitFor 10 test -s "$session/display.new" || fail "Xvfb did not start"
        echo ":$(head -n 1 "$session/display.new")" > "$session/display"
        rm -f "$session/display.new"
        # A window manager, as every desktop has: without one, Wine waits seconds for each window
        # it takes down to be withdrawn by a manager that is not there. openbox drops the requests
        # of windows mapped while it is still starting, so it is waited for until it runs its
        # start-up command.
        rm -f "$session/wm-ready"
        DISPLAY=$(cat "$session/display") openbox --startup "touch $session/wm-ready" > "$session/openbox.log" 2>&1 &
        echo $! > "$session/wm.pid"
        waitFor 10 test -e "$session/wm-ready" || fail "openbox did not start"
        # The server and Wine's background processes write to a log, never to the caller's pipes.
        "$wineserver" -p > "$session/wineserver.log" 2>&1
        "$wine" "$WINEPREFIX" wineboot.exe --init > "$session/wineboot.log" 2>&1 < /dev/null
        ;;
    stop)
        stop
        ;;
    *)
        echo "usage: wine-session.sh start|stop <Wine prefix>" >&2
        exit 2
        ;;
esac
