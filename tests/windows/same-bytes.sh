#!/usr/bin/env bash
# Writes the preset for one folder of awkward names with the Linux build's sorvane-batch and with
# the Windows build's sorvane-batch.exe under Wine, and compares the two files byte for byte. The
# folder's own name is not ASCII, so the Windows program must read its command line as UTF-16.
# Then marks the preset read-only, as Explorer's file properties do, and checks that the Windows
# program fails with status 1 and a message, and keeps the preset as it was.
# Usage: same-bytes.sh <Linux sorvane-batch> <Wine prefix> <sorvane-batch.exe>
set -euo pipefail

linuxTool=$1
prefix=$2
windowsTool=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ ! -x "$linuxTool" ]; then
    echo "same-bytes: the Linux build's $linuxTool is missing; scripts/windows.sh builds it" >&2
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "same-bytes: $*" >&2; exit 1; }

# Names that sort differently by number, by case and by code point, with non-ASCII letters,
# characters XML escapes, a dot file, and things that must not be listed.
folderName="Fl$(printf '\xc3\xbc')gel & Pads $(printf '\xe6\x97\xa5')"
folder="$work/$folderName"
mkdir -p "$folder/sub.wav" "$folder/sub"
for name in a.wav B.WAV ._a.wav 10.wav 2.wav "it's & more.aiff" "caf$(printf '\xc3\xa9') $(printf '\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb9').Aif" x.mp3 x.wave notes.txt sub/inner.wav; do
    : > "$folder/$name"
done

"$linuxTool" --start-note=48 "$folder" > "$work/linux.log" 2>&1 || { cat "$work/linux.log" >&2; fail "the Linux build failed"; }
mv "$folder/$folderName.dspreset" "$work/linux.dspreset"

windowsFolder=$("$here/wine.sh" "$prefix" winepath.exe -w "$folder" 2> /dev/null | tr -d '\r')
"$here/wine.sh" "$prefix" "$windowsTool" --start-note=48 "$windowsFolder" > "$work/windows.log" 2>&1 ||
    { cat "$work/windows.log" >&2; fail "the Windows build failed"; }

[ "$(stat -c %s "$work/linux.dspreset")" -gt 2000 ] || fail "the Linux preset is too short"
grep -q "caf" "$work/linux.dspreset" || fail "the Linux preset lacks the non-ASCII name"
cmp "$work/linux.dspreset" "$folder/$folderName.dspreset" || fail "the Windows build wrote other bytes than the Linux build"
echo "same-bytes: both builds wrote the same $(stat -c %s "$work/linux.dspreset") bytes; $(tr -d '\r' < "$work/windows.log")"

"$here/wine.sh" "$prefix" attrib.exe +r "$windowsFolder\\$folderName.dspreset" > /dev/null 2>&1 || fail "attrib failed"
status=0
"$here/wine.sh" "$prefix" "$windowsTool" --start-note=60 "$windowsFolder" > "$work/read-only.log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "writing over a read-only preset gave status $status, not 1: $(cat "$work/read-only.log")"
grep -q "cannot write" "$work/read-only.log" || fail "no message for the read-only preset: $(cat "$work/read-only.log")"
cmp -s "$work/linux.dspreset" "$folder/$folderName.dspreset" || fail "the read-only preset was changed"
[ "$(find "$folder" -maxdepth 1 -name '.*_temp*' | wc -l)" = 0 ] || fail "a temporary file was left behind"
echo "same-bytes: a read-only preset is kept, with: $(tr -d '\r' < "$work/read-only.log")"
