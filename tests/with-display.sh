#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under a virtual X display of its own, on a display number the server picks.
set -u
fdFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fdFile" 2>/dev/null &
xvfbPid=$!
trap 'kill $xvfbPid 2>/dev/null; wait $xvfbPid 2>/dev/null; rm -f "$fdFile"' EXIT INT TERM
i=0
while [ ! -s "$fdFile" ]; do
    i=$((i + 1))
    if [ $i -gt 200 ] || ! kill -0 $xvfbPid 2>/dev/null; then
        echo "with-display: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$fdFile")"
export DISPLAY
"$@"
