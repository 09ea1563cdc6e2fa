#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the source tree holds the layout docs/layout.md draws: each folder of the program
# includes only from itself and the folders that the table in docs/layout.md ("What may use what")
# gives it, the table has no room that uses one that uses it back, every folder of sources is in
# the table, and no source outside a native/ folder chooses a platform with #if.
# Usage: check-layout.py <source root>
import re
import sys
from pathlib import Path

platformMacros = re.compile(r"\b(JUCE_WINDOWS|JUCE_LINUX|JUCE_MAC|JUCE_BSD|JUCE_MINGW|JUCE_MSVC|_WIN32|_WIN64|__linux__|__APPLE__|__unix__|__MINGW32__)\b")
# The folders beside the rooms, which hold no room's code.
besideTheRooms = {"tests", "bench", "cmake", "docs", "resources", "scripts"}

root = Path(sys.argv[1])
faults = []


def readTable(layout):
    """Each room of the table and the rooms it may use, from its rows "| `room/` | `a/`, `b/` |"."""
    uses = {}
    inSection = False

    for number, line in enumerate(layout.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("## "):
            inSection = line.strip() == "## What may use what"
            continue

        row = re.match(r"\|\s*`([a-z]+)/`\s*\|([^|]*)\|\s*$", line)

        if inSection and row:
            room, used = row.group(1), re.findall(r"`([a-z]+)/`", row.group(2))

            if room in uses:
                faults.append(f"docs/layout.md:{number}: {room}/ has a second line")

            uses[room] = set(used)

    return uses


uses = readTable(root / "docs" / "layout.md")

if not uses:
    faults.append("docs/layout.md: no table of rooms under \"## What may use what\"")

for room, used in sorted(uses.items()):
    for other in sorted(used - uses.keys()):
        faults.append(f"docs/layout.md: {room}/ may use {other}/, which is no room of the table")


# A room that reaches itself through the rooms it may use would include one that includes it back.
def findCycle(room, path):
    for other in sorted(uses.get(room, ())):
        if other in path:
            return path[path.index(other):] + [other]

        if cycle := findCycle(other, path + [other]):
            return cycle

    return None


for room in sorted(uses):
    if cycle := findCycle(room, [room]):
        faults.append("docs/layout.md: the rooms use each other round: " + " -> ".join(f"{r}/" for r in cycle))
        break

for folder in sorted(p for p in root.iterdir() if p.is_dir()):
    if folder.name in besideTheRooms or folder.name.startswith(".") or (folder / "CMakeCache.txt").exists():
        continue

    if folder.name not in uses and any(s.suffix in (".cpp", ".h") for s in folder.rglob("*")):
        faults.append(f"{folder.name}/: holds sources but has no line in docs/layout.md's table")

for room in sorted(uses):
    for source in sorted((root / room).rglob("*")):
        if source.suffix not in (".cpp", ".h"):
            continue

        where = source.relative_to(root)
        inNative = "native" in where.parts

        for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
            included = re.match(r'\s*#\s*include\s+"([^"]+)"', line)

            if included:
                target = included.group(1).split("/")[0]

                if target in uses and target != room and target not in uses[room]:
                    faults.append(f"{where}:{number}: {room}/ includes {included.group(1)}, and docs/layout.md gives {room}/ no use of {target}/")

            if re.match(r"\s*#\s*(if|elif|ifdef|ifndef)\b", line) and platformMacros.search(line) and not inNative:
                faults.append(f"{where}:{number}: chooses a platform outside native/: {line.strip()}")

for fault in faults:
    print(fault)

sys.exit(1 if faults else 0)
