#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the installer and the zip with CPack, checks the zip's files, installs silently under
# Wine (64-bit Program Files, Start menu entry, uninstaller, registry entry), runs the installed
# sorvane-batch.exe and starts the installed program until its window shows and closes it, then
# uninstalls silently and checks that nothing is left behind.
# Usage: installer.sh <Wine prefix> <build folder>
set -euo pipefail

prefix=$(realpath -m "$1")
build=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scriptName=installer
. "$here/../helpers.sh"
waitForInterval=0.2
wine="$here/wine.sh"
useWineSessionDisplay "$prefix"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G "NSIS;ZIP" -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
installer=$(ls "$work"/out/Sorvane-*-win64.exe)
zip=$(ls "$work"/out/Sorvane-*-win64.zip)
file "$installer" | grep -q 'PE32+ executable (GUI) x86-64' || fail "the installer is not a 64-bit program: $(file "$installer")"
zipFiles=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
name=$(basename "$zip" .zip)
[ "$zipFiles" = "$name/LICENSE.txt $name/Sorvane.exe $name/sorvane-batch.exe " ] || fail "the zip holds: $zipFiles"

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
[ -f "$installDir/Sorvane.exe" ] || fail "no Sorvane.exe in the 64-bit Program Files"
[ ! -e "$prefix/drive_c/Program Files (x86)/Sorvane" ] || fail "installed into the 32-bit Program Files"
[ -f "$installDir/LICENSE.txt" ] && [ -f "$installDir/Uninstall.exe" ] || fail "the licence or the uninstaller is missing"
version=$("$wine" "$prefix" "C:\\Program Files\\Sorvane\\sorvane-batch.exe" --version 2>&1 | tr -d '\r' | head -n 1) ||
    fail "the installed sorvane-batch.exe failed: $version"
[ "$version" = "sorvane-batch (Sorvane) 1.0.0" ] || fail "the installed sorvane-batch.exe says: $version"
[ -f "$startMenu/Sorvane.lnk" ] || fail "no Start menu entry"
hasRegistryKey || fail "no uninstall entry in the 64-bit registry"
log "installed into C:\\Program Files\\Sorvane with a Start menu entry and an uninstaller"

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
waitFor 60 installedWindow || { kill "$appPid" 2> /dev/null; fail "the installed program showed no window"; }
window=$(installedWindow)
xdotool mousemove --window "$window" 300 210 click 1 sleep 0.3 key alt+F4
status=0
wait "$appPid" || status=$?
[ "$status" = 0 ] || fail "the installed program ended with status $status"
log "the installed program started, showed its window and ended with status 0"

# The uninstaller copies itself away and returns at once; wait for it to finish its work.
"$wine" "$prefix" "C:\\Program Files\\Sorvane\\Uninstall.exe" /S > "$work/uninstall.log" 2>&1 || fail "the silent uninstall failed"
gone() { [ ! -e "$installDir" ] && [ ! -e "$startMenu" ] && ! hasRegistryKey; }
waitFor 60 gone || fail "the uninstaller left: $(ls -A "$installDir" "$startMenu" 2>&1 | tr '\n' ' ')"
log "uninstalled; nothing left behind"
