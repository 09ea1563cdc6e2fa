#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/window.png, the README's picture of the window, from the real program under a
# virtual display with the openbox window manager; run it again whenever the window changes.
# Builds build/ first if needed (after the same set-up as ../test).
# Usage: scripts/screenshot.sh [output.png]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
scriptName=screenshot
. "$here/../tests/helpers.sh"
output="$(realpath -m "${1:-$root/docs/window.png}")"

if [ -z "${SORVANE_SCREENSHOT_INNER:-}" ]; then
    "$here/setup-debian.sh" test > /dev/null
    [ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build "$root/build" -j "$(nproc)" --target Sorvane > /dev/null
    SORVANE_SCREENSHOT_INNER=1 exec "$root/tests/with-display.sh" "$0" "$output"
fi

# Under the virtual display: a window manager and the program, each ended by its own id.
work=$(mktemp -d)
trap cleanup EXIT

openbox --sm-disable > /dev/null 2>&1 &
pids+=($!)
sleep 1
# A home of its own, so that no folder chosen before shows in the picture.
HOME="$work" "$root/build/Sorvane" > /dev/null 2>&1 &
pids+=($!)

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Sorvane$' 2> /dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "the window did not appear"
# The window is placed and painted once it has settled.
sleep 1.5
import -frame -window "$window" "$output"
echo "screenshot: $output ($(identify -format '%wx%h' "$output"))"
