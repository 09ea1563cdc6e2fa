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
