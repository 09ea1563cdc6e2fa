#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the installer and the zip with CPack, checks the zip's files, installs silently under
# Wine (64-bit Program Files, a Start menu entry for each window pointing at its program,
# uninstaller, registry entry), runs the installed sorvane-batch.exe and starts each installed
# window (Sorvane Map on a folder) until its window shows and closes it, then uninstalls silently
# and checks that nothing is left behind. While Sorvane Map's window is being built (the third
# argument OFF) it cannot be closed yet, and it is ended by its id instead.
# Usage: installer.sh <Wine prefix> <build folder> [ON|OFF]
set -euo pipefail

prefix=$1
build=$2
mapWindowReady=${3:-OFF}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=installer
# shellcheck source=tests/windows/wine-helpers.sh
. "$here/wine-helpers.sh"
waitForInterval=0.2

(cd "$build" && cpack -G "NSIS;ZIP" -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
installer=$(ls "$work"/out/Sorvane-*-win64.exe)
zip=$(ls "$work"/out/Sorvane-*-win64.zip)
file "$installer" | grep -q 'PE32+ executable (GUI) x86-64' || fail "the installer is not a 64-bit program: $(file "$installer")"
zipFiles=$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '\n' ' ')
name=$(basename "$zip" .zip)
[ "$zipFiles" = "$name/LICENSE.txt $name/Sorvane.exe $name/SorvaneMap.exe $name/sorvane-batch.exe " ] || fail "the zip holds: $zipFiles"

installDir="$prefix/drive_c/Program Files/Sorvane"
startMenu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Sorvane"
registryKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane'
hasRegistryKey() { "$wine" "$prefix" reg.exe query "$registryKey" > /dev/null 2>&1; }

# Leftovers of an interrupted earlier run would make the checks below meaningless.
if [ -e "$installDir" ] || [ -e "$startMenu" ] || hasRegistryKey; then
    log "removing what an earlier run left installed"
    rm -rf "$installDir" "$startMenu"
    "$wine" "$prefix" reg.exe delete "$registryKey" /f > /dev/null 2>&1 || true
fi

"$wine" "$prefix" "$installer" /S > "$work/install.log" 2>&1 || fail "the silent install failed with status $?"
for exe in Sorvane.exe SorvaneMap.exe; do
    [ -f "$installDir/$exe" ] || fail "no $exe in the 64-bit Program Files"
done
[ ! -e "$prefix/drive_c/Program Files (x86)/Sorvane" ] || fail "installed into the 32-bit Program Files"
[ -f "$installDir/LICENSE.txt" ] && [ -f "$installDir/Uninstall.exe" ] || fail "the licence or the uninstaller is missing"
version=$("$wine" "$prefix" "C:\\Program Files\\Sorvane\\sorvane-batch.exe" --version 2>&1 | tr -d '\r' | head -n 1) ||
    fail "the installed sorvane-batch.exe failed: $version"
[ "$version" = "sorvane-batch (Sorvane) 1.0.0" ] || fail "the installed sorvane-batch.exe says: $version"
# Each entry names its program where it is installed: a shortcut holds the path to it as one
# name for each folder on the way and the program's own (with no bin folder between), and the
# folder it starts in, all as UTF-16.
for entry in "Sorvane|Sorvane.exe" "Sorvane Map|SorvaneMap.exe"; do
    IFS='|' read -r title exe <<< "$entry"
    [ -f "$startMenu/$title.lnk" ] || fail "no Start menu entry $title"
    names=$(strings -e l "$startMenu/$title.lnk")
    grep -qFx "$exe" <<< "$names" && grep -qFx 'C:\Program Files\Sorvane' <<< "$names" && ! grep -qix bin <<< "$names" ||
        fail "the Start menu entry $title does not start $exe in C:\\Program Files\\Sorvane: $(tr '\n' ' ' <<< "$names")"
done
hasRegistryKey || fail "no uninstall entry in the 64-bit registry"
log "installed into C:\\Program Files\\Sorvane with a Start menu entry for each window and an uninstaller"

"$wine" "$prefix" "C:\\Program Files\\Sorvane\\Sorvane.exe" > "$work/run.log" 2>&1 &
appPid=$!
installedWindow() {
    local window
    for window in $(windowsOf sorvane.exe Sorvane); do
        if [ "$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')" = 600 ]; then
            echo "$window"
            return 0
        fi
    done
    return 1
}
waitFor 60 installedWindow || fail "the installed program showed no window"
window=$(installedWindow)
xdotool mousemove --window "$window" 300 210 click 1 sleep 0.3 key alt+F4
status=0
wait "$appPid" || status=$?
appPid=
[ "$status" = 0 ] || fail "the installed program ended with status $status"
log "the installed program started, showed its window and ended with status 0"

# Sorvane Map, opened on a folder as Explorer opens it.
folder="$work/Piano"
mkdir "$folder"
windowsFolder=$("$wine" "$prefix" winepath.exe -w "$folder" 2> /dev/null | tr -d '\r')
"$wine" "$prefix" "C:\\Program Files\\Sorvane\\SorvaneMap.exe" "$windowsFolder" > "$work/map-run.log" 2>&1 &
appPid=$!
mapWindow() { windowsOf sorvanemap.exe "Sorvane Map" | head -n 1 | grep .; }
waitFor 60 mapWindow || fail "the installed Sorvane Map showed no window"
if [ "$mapWindowReady" = ON ]; then
    window=$(mapWindow)
    xdotool mousemove --window "$window" 3 3 click 1 sleep 0.3 key alt+F4
    status=0
    wait "$appPid" || status=$?
    appPid=
    [ "$status" = 0 ] || fail "the installed Sorvane Map ended with status $status"
    log "the installed Sorvane Map started on a folder, showed its window and ended with status 0"
else
    kill "$appPid"
    wait "$appPid" 2> /dev/null || true
    appPid=
    log "the installed Sorvane Map started on a folder and showed its window"
fi

# The uninstaller copies itself away and returns at once; wait for it to finish its work.
"$wine" "$prefix" "C:\\Program Files\\Sorvane\\Uninstall.exe" /S > "$work/uninstall.log" 2>&1 || fail "the silent uninstall failed"
gone() { [ ! -e "$installDir" ] && [ ! -e "$startMenu" ] && ! hasRegistryKey; }
waitFor 60 gone || fail "the uninstaller left: $(ls -A "$installDir" "$startMenu" 2>&1 | tr '\n' ' ')"
log "uninstalled; nothing left behind"
