#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How sorvane-batch maps the Hydrogen drum kits Debian ships (hydrogen-drumkits), against each
kit's own drumkit.xml: which file is which instrument, at which velocity layer.

    bench/hydrogen-kits.py [SORVANE_BATCH]

Each kit is copied to a folder of its own, mapped twice (--map=drums --recursive, then
--map=auto --recursive, each writing its presets) and imported (--import, from its drumkit.xml),
and each preset read back:

  kits mapped            a preset was written for the kit's folder;
  layered instruments    instruments that drumkit.xml layers by velocity (two layers or more):
                         in order where every layer is in the preset, all on one key, their
                         velocities rising in the order of the layers' own;
  lines on drum keys     lines of instruments whose names name a General MIDI drum (by a table of
                         this script's own, not the program's) that sit on a key of that drum;
  open hats choked       kits with an open hat line that carry silencedByTags on it (on the line or
                         its group);
  envelopes (--import)   layers of instruments whose envelope is not Hydrogen's default whose release
                         is the kit's, its frames of the sample at the sample's rate and pitch.

Only drumkit.xml is read as data; no program of Hydrogen's is run.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

KITS = "/usr/share/hydrogen/data/drumkits"

# The General MIDI keys an instrument's name gives, by its words: this script's own reading,
# independent of the program's, and deliberately plain; the first that matches gives them.
KINDS = [
    # A half-open hat has no key of its own: it is not graded.
    (r"(semi|half).*(open|hat|hh)", None),
    (r"open.*(hat|hh)|(hat|hh).*open|\bohh?\b", {46}),
    (r"pedal.*(hat|hh)|(hat|hh).*(pedal|foot)|\bphh?\b", {44}),
    (r"hat|\bhh|chh", {42, 44, 46}),
    (r"kick|bass ?drum|\bbd\b", {35, 36}),
    (r"stick|rim", {37}),
    (r"snare|\bsd\b|\bsn\b", {38, 40}),
    (r"clap", {39}),
    (r"\btom", {41, 43, 45, 47, 48, 50}),
    (r"crash", {49, 57}),
    (r"ride.*bell|bell.*ride", {53}),
    (r"ride", {51, 59}),
    (r"china", {52}),
    (r"splash", {55}),
    (r"cowbell", {56}),
    (r"tambourine", {54}),
]


def expected_keys(name):
    lower = name.lower()
    for pattern, keys in KINDS:
        if re.search(pattern, lower):
            return keys
    return None


def sample_rate(path):
    """A WAV, AIFF or FLAC file's sample rate from its own header, read by this script; None if unknown."""
    try:
        data = open(path, "rb").read(1 << 16)
    except OSError:
        return None
    if data[:4] == b"fLaC" and len(data) >= 8 + 13:
        info = data[8:]
        return (info[10] << 12) | (info[11] << 4) | (info[12] >> 4)
    if data[:4] in (b"RIFF", b"FORM"):
        big = data[:4] == b"FORM"
        at = 12
        while at + 8 <= len(data):
            size = int.from_bytes(data[at + 4 : at + 8], "big" if big else "little")
            body = data[at + 8 : at + 8 + size]
            if not big and data[at : at + 4] == b"fmt " and len(body) >= 8:
                return int.from_bytes(body[4:8], "little")
            if big and data[at : at + 4] == b"COMM" and len(body) >= 18:
                exponent = ((body[8] & 0x7F) << 8 | body[9]) - 16383
                return round(int.from_bytes(body[10:18], "big") * 2.0 ** (exponent - 63))
            at += 8 + size + (size & 1)
    return None


def read_envelopes(folder):
    """Each instrument's envelope where it is not Hydrogen's default (0, 0, 1, 1000 frames): its
    release in frames as Hydrogen holds it, its pitch and its layers' files with their pitch."""
    root = ET.parse(os.path.join(folder, "drumkit.xml")).getroot()
    ns = root.tag.split("}")[0] + "}" if "}" in root.tag else ""
    number = lambda element, tag, default: float(element.findtext(ns + tag) or default)
    envelopes = []
    for ins in root.iter(ns + "instrument"):
        values = [number(ins, t, d) for t, d in (("Attack", 0), ("Decay", 0), ("Sustain", 1), ("Release", 1000))]
        if values == [0, 0, 1, 1000]:
            continue
        release = min(max(values[3], 256), 100256)
        pitch = number(ins, "pitchOffset", 0)
        layers = [(l.findtext(ns + "filename"), number(l, "pitch", 0)) for l in ins.iter(ns + "layer")]
        envelopes.append((ins.findtext(ns + "name") or "", release, pitch, [l for l in layers if l[0]]))
    return envelopes


def read_kit(folder):
    root = ET.parse(os.path.join(folder, "drumkit.xml")).getroot()
    ns = root.tag.split("}")[0] + "}" if "}" in root.tag else ""
    instruments = []
    for ins in root.iter(ns + "instrument"):
        name = ins.findtext(ns + "name") or ""
        layers = [
            (l.findtext(ns + "filename"), float(l.findtext(ns + "min") or 0), float(l.findtext(ns + "max") or 1))
            for l in ins.iter(ns + "layer")
        ]
        if not layers and ins.findtext(ns + "filename"):
            layers = [(ins.findtext(ns + "filename"), 0.0, 1.0)]
        layers = [l for l in layers if l[0]]
        if layers:
            instruments.append((name, layers))
    return instruments


def read_preset(path):
    """Each sample line's attributes by its file's name, over its group's (an import chokes by groups)."""
    lines = {}
    text = open(path, encoding="utf-8").read()
    for group in re.finditer(r"<group ([^>]*)>(.*?)</group>", text, re.S):
        shared = dict(re.findall(r'(\w+)= ?"([^"]*)"', group.group(1)))
        for m in re.finditer(r"<sample ([^>]*)/>", group.group(2)):
            attrs = dict(shared)
            attrs.update(re.findall(r'(\w+)= ?"([^"]*)"', m.group(1)))
            lines[os.path.basename(attrs["path"])] = attrs
    return lines


def run(batch, mode, top, kits):
    started = time.monotonic()
    if mode == "import":
        command = [batch, "--import"] + [os.path.join(top, kit) for kit in kits]
    else:
        command = [batch, "--map=" + mode, "--recursive", top]
    result = subprocess.run(command, capture_output=True, text=True)
    return result, time.monotonic() - started


def measure(batch, mode):
    work = tempfile.mkdtemp()
    try:
        kits = sorted(d for d in os.listdir(KITS) if os.path.isfile(os.path.join(KITS, d, "drumkit.xml")))
        for kit in kits:
            shutil.copytree(os.path.join(KITS, kit), os.path.join(work, kit))
        result, seconds = run(batch, mode, work, kits)
        totals = dict(
            kits=len(kits), mapped=0, layered=0, inOrder=0, lines=0, onKeys=0, hats=0, choked=0, envelopes=0, released=0
        )
        what = "--import" if mode == "import" else f"--map={mode} --recursive"
        print(f"{what}: exit status {result.returncode}, {seconds:.1f} s")
        for kit in kits:
            folder = os.path.join(work, kit)
            preset = os.path.join(folder, kit + ".dspreset")
            instruments = read_kit(folder)
            if not os.path.isfile(preset):
                reasons = [l for l in result.stderr.splitlines() if f"/{kit}/" in l or f"/{kit}: " in l or l.endswith(f"/{kit}")]
                print(f"  {kit}: no preset ({len(reasons)} lines, first: {reasons[0][:150] if reasons else ''})")
                continue
            totals["mapped"] += 1
            lines = read_preset(preset)
            out_of_order = []
            for name, layers in instruments:
                if len({l[1] for l in layers}) >= 2:
                    totals["layered"] += 1
                    ordered = sorted(layers, key=lambda l: l[1])
                    got = [lines.get(os.path.basename(l[0])) for l in ordered]
                    ok = (
                        all(g is not None for g in got)
                        and len({g["rootNote"] for g in got}) == 1
                        and all(int(got[i]["loVel"]) < int(got[i + 1]["loVel"]) for i in range(len(got) - 1))
                    )
                    totals["inOrder"] += ok
                    if not ok:
                        out_of_order.append(name)
                keys = expected_keys(name)
                if keys is not None:
                    for l in layers:
                        line = lines.get(os.path.basename(l[0]))
                        if line is not None:
                            totals["lines"] += 1
                            totals["onKeys"] += int(line["rootNote"]) in keys
            opens = [a for a in lines.values() if a["rootNote"] == "46"]
            if opens and any(a["rootNote"] in ("42", "44") for a in lines.values()):
                totals["hats"] += 1
                totals["choked"] += all("silencedByTags" in a for a in opens)
            if out_of_order:
                print(f"  {kit}: layers out of the kit's order: {', '.join(out_of_order)}")
            if mode == "import":
                # Each layer's release: Hydrogen's frames of the sample at its rate and pitch.
                for name, release, pitch, layers in read_envelopes(folder):
                    for filename, layerPitch in layers:
                        line = lines.get(os.path.basename(filename))
                        rate = sample_rate(os.path.join(folder, filename))
                        if line is None or rate is None:
                            continue
                        totals["envelopes"] += 1
                        wanted = release / (rate * 2 ** ((pitch + layerPitch) / 12))
                        totals["released"] += abs(float(line.get("release", "-1")) - wanted) <= 0.0011
        print(
            f"  kits mapped {totals['mapped']} of {totals['kits']}; layered instruments in the kit's order "
            f"{totals['inOrder']} of {totals['layered']}; lines on their drum's keys {totals['onKeys']} of "
            f"{totals['lines']}; kits with open and closed hats choked {totals['choked']} of {totals['hats']}"
            + (
                f"; layers of instruments with an envelope of their own released as the kit's "
                f"{totals['released']} of {totals['envelopes']}"
                if mode == "import"
                else ""
            )
        )
    finally:
        shutil.rmtree(work)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    batch = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(here), "build", "sorvane-batch")
    if not os.path.isdir(KITS):
        sys.exit(f"hydrogen-kits.py: no {KITS}: apt-get install hydrogen-drumkits")
    for mode in ("drums", "auto", "import"):
        measure(batch, mode)


if __name__ == "__main__":
    main()
