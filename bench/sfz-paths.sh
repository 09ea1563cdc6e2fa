#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The time sorvane-batch --import --dry-run takes to find the samples of an SFZ instrument of
# 5,000 regions in five folders of 1,000 samples each: once with every path in the case of the
# files, and once with every path in another case, which Linux finds only by reading the folders.
# Windows looks in a folder's listing for every part it finds, whatever its case (each folder read
# once for one import, as a listing for each part grew with the square of the regions). With a Wine prefix
# and sorvane-batch.exe, the Windows build is timed under Wine on the same instrument too. Prints
# the best of three runs of each. bench/run runs it on Linux; scripts/windows.sh builds what it needs
# to be given the Windows build and its Wine prefix.
# Usage: sfz-paths.sh <sorvane-batch> [<Wine prefix> <sorvane-batch.exe>]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
linuxTool=$1
prefix=${2:-}
windowsTool=${3:-}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The samples need only their names: finding them reads no audio.
python3 - "$work/Big" <<'PY'
import os, sys
root = sys.argv[1]
os.makedirs(os.path.join(root, "Programs"))
exact, cased = [], []
for folder in range(5):
    path = os.path.join(root, "Samples", "Folder %d" % folder)
    os.makedirs(path)
    for n in range(1000):
        name = "Tone %d.wav" % n
        open(os.path.join(path, name), "wb").close()
        region = "<region> sample=../Samples/Folder %d/%s key=%d lovel=%d hivel=%d\n"
        velocity = 1 + (folder * 1000 + n) % 127
        exact.append(region % (folder, name, n % 128, velocity, velocity))
        cased.append((region % (folder, name, n % 128, velocity, velocity)).replace("Samples/Folder", "SAMPLES/folder").replace("Tone", "tone"))
for name, lines in (("exact", exact), ("cased", cased)):
    with open(os.path.join(root, "Programs", name + ".sfz"), "w") as out:
        out.writelines(lines)
PY

# best <command...>: the best of three runs' seconds.
best() {
    local fastest="" start took
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1 || true
        took=$(echo "$(date +%s.%N) - $start" | bc)
        if [ -z "$fastest" ] || [ "$(echo "$took < $fastest" | bc)" = 1 ]; then fastest=$took; fi
    done
    printf %.3f "$fastest"
}

described() { [ "$1" = exact ] && echo "paths in the files' own case" || echo "paths in another case"; }

for name in exact cased; do
    echo "Linux, $(described $name): $(best "$linuxTool" --import --dry-run "$work/Big/Programs/$name.sfz") s"
done

if [ -n "$windowsTool" ]; then
    for name in exact cased; do
        source=$("$here/../tests/windows/wine.sh" "$prefix" winepath.exe -w "$work/Big/Programs/$name.sfz" 2> /dev/null | tr -d '\r')
        echo "Windows under Wine, $(described $name): $(best "$here/../tests/windows/wine.sh" "$prefix" "$windowsTool" --import --dry-run "$source") s"
    done
fi
