# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# The start that the scripts driving the Windows build's programs under Wine share, on top of
# ../helpers.sh, which it sources. A script sets scriptName and prefix (its Wine prefix), and
# artefacts if it keeps any, then sources it by a path relative to itself:
#     scriptName=soak
#     prefix=$1
#     artefacts=$3
#     . "$here/wine-helpers.sh"
# It makes prefix absolute, names the runner of a Windows program in it ($wine), makes the
# artefacts' folder, takes the Wine session's display and a scratch folder ($work), and sets the
# script's one trap: when the script ends, the program it started last (appPid) is ended by its
# id, endAlso runs if the script defines it (to close a window the program opened, say), and $work
# is removed.

windowsTests="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/helpers.sh
. "$windowsTests/../helpers.sh"

prefix=$(realpath -m "$prefix")
# shellcheck disable=SC2034 # for the scripts that source this
wine="$windowsTests/wine.sh"
if [ -n "${artefacts:-}" ]; then mkdir -p "$artefacts"; fi
useWineSessionDisplay "$prefix"

work=$(mktemp -d)
appPid=
endWineScript() {
    if [ -n "$appPid" ]; then kill "$appPid" 2>/dev/null || true; fi
    if declare -F endAlso > /dev/null; then endAlso || true; fi
    rm -rf "$work"
}
trap endWineScript EXIT

# settleWindow <program> <title> <output file>: sets window, width, height, left and top from the
# program's window with that title. Now and then the one found first is gone a moment later, its
# id no longer known to the display: a window counts once it is found again 0.3 s later, with its
# geometry read. Where none settles within 20 s, fails with what there is to see: whether the
# program still runs (or how it ended), what it printed (the output file) and the windows.
settleWindow() {
    local program=$1 title=$2 output=$3 first geometry deadline=$((SECONDS + 20)) status=0
    # shellcheck disable=SC2034 # for the scripts that source this
    while [ $SECONDS -lt $deadline ]; do
        first=$(windowsOf "$program" "$title" | head -n 1)
        sleep 0.3
        window=$(windowsOf "$program" "$title" | head -n 1)
        if [ -n "$window" ] && [ "$window" = "$first" ] && geometry=$(xwininfo -id "$window" 2> /dev/null); then
            width=$(awk '/Width:/ { print $2 }' <<< "$geometry")
            height=$(awk '/Height:/ { print $2 }' <<< "$geometry")
            left=$(awk '/Absolute upper-left X:/ { print $4 }' <<< "$geometry")
            top=$(awk '/Absolute upper-left Y:/ { print $4 }' <<< "$geometry")
            return 0
        fi
        [ -z "$first$window" ] || log "the window $first found was gone or replaced ($window) a moment later; looking again"
    done
    if [ -n "$appPid" ] && ! kill -0 "$appPid" 2> /dev/null; then
        wait "$appPid" || status=$?
        appPid=
        echo "$scriptName: the program has ended, with status $status; it printed:" >&2
    else
        echo "$scriptName: the program still runs; it printed:" >&2
    fi
    cat "$output" >&2 || true
    echo "$scriptName: the windows on the display:" >&2
    describeWindows >&2
    fail "no window titled $title stayed on the display"
}
