#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a SoundFont 2 preset plays at a note and velocity, read from the file itself, for
soundfont-import.sh to tell which notes the imported preset can be compared on.

    sf2-zones.py FONT.sf2 FIGURES

FIGURES has a line a note: "program note velocity ..." (bank 0). Each line is printed again with
the reasons, comma-separated ("-" for none), that the reference's rendering of it is not one the
imported preset can match on pitch or level, then the preset's name and the generators its zones
set, for reading an outlier. A zone's generators are combined as the format has them: the instrument's global zone
as defaults, the preset's global and local generators added.

The reasons, each a thing that Decent Sampler's format or the player has no like of:
    vibrato       an LFO or the modulation envelope moves the pitch (vibLfoToPitch,
                  modLfoToPitch, modEnvToPitch)
    sweep         the modulation envelope or an LFO moves a filter that is heard
                  (modEnvToFilterFc, modLfoToFilterFc): its phase moves, and with it the pitch the
                  measure hears
    tremolo       an LFO moves the level (modLfoToVolume)
    filter        a low-pass filter standing below 20 kHz (initialFilterFc, with its
                  initialFilterQ): carried over as the group's low-pass effect, marked so that the
                  misses of the notes with one are counted apart
    resonance     a resonance the low-pass effect cannot say: an initialFilterQ on a filter that is
                  off (13500 cents and above, where FluidSynth still lowers the whole level by half
                  its decibels), or one past the effect's Q of 5 (169 cB)
    velfilter     the format's default modulator from velocity to the filter's cutoff, which
                  FluidSynth applies from velocity 64 up: at 64, an octave down from 20 kHz
    envelope      the volume envelope holds or decays within the window measured: the format's
                  decay falls evenly in decibels, the player's (as Decent Sampler's curve, which it
                  does not follow, is not published) evenly in amplitude, and Decent Sampler has no hold
    modulators    the zones carry modulators of their own
    detuned       zones sounding together at pitches more than a cent apart: no one pitch
"""

import struct
import sys

NAMES = {0: "startAddrsOffset", 1: "endAddrsOffset", 2: "startloopAddrsOffset", 3: "endloopAddrsOffset",
         4: "startAddrsCoarseOffset", 5: "modLfoToPitch", 6: "vibLfoToPitch", 7: "modEnvToPitch",
         8: "initialFilterFc", 9: "initialFilterQ", 10: "modLfoToFilterFc", 11: "modEnvToFilterFc",
         12: "endAddrsCoarseOffset", 13: "modLfoToVolume", 15: "chorusEffectsSend", 16: "reverbEffectsSend",
         17: "pan", 21: "delayModLFO", 22: "freqModLFO", 23: "delayVibLFO", 24: "freqVibLFO", 25: "delayModEnv",
         26: "attackModEnv", 27: "holdModEnv", 28: "decayModEnv", 29: "sustainModEnv", 30: "releaseModEnv",
         31: "keynumToModEnvHold", 32: "keynumToModEnvDecay", 33: "delayVolEnv", 34: "attackVolEnv",
         35: "holdVolEnv", 36: "decayVolEnv", 37: "sustainVolEnv", 38: "releaseVolEnv", 39: "keynumToVolEnvHold",
         40: "keynumToVolEnvDecay", 41: "instrument", 43: "keyRange", 44: "velRange",
         45: "startloopAddrsCoarseOffset", 46: "keynum", 47: "velocity", 48: "initialAttenuation",
         50: "endloopAddrsCoarseOffset", 51: "coarseTune", 52: "fineTune", 53: "sampleID", 54: "sampleModes",
         56: "scaleTuning", 57: "exclusiveClass", 58: "overridingRootKey"}
DEFAULTS = {8: 13500, 21: -12000, 23: -12000, 25: -12000, 26: -12000, 27: -12000, 28: -12000, 30: -12000,
            33: -12000, 34: -12000, 35: -12000, 36: -12000, 38: -12000, 56: 100, 58: -1, 46: -1, 47: -1}
RANGES = (43, 44)


def chunks(data, offset, end):
    while offset + 8 <= end:
        size = struct.unpack("<I", data[offset + 4:offset + 8])[0]
        yield data[offset:offset + 4], offset + 8, size
        offset += 8 + size + (size & 1)


def records(data, size):
    return [data[i:i + size] for i in range(0, len(data) - size + 1, size)]


def signed(value):
    return value - 65536 if value >= 32768 else value


def acting(modulator):
    source, destination, amount = struct.unpack("<HHh", modulator[0:6])
    index, isController = source & 127, (source & 128) != 0
    if amount == 0:
        return False
    if not isController:
        return index in (2, 3)
    return index != 1 and destination not in (15, 16, 17)


def zones(headers, bags, gens, mods, bagAt):
    """Each header's zones as (generators, modulators acting); the terminal header ends the last."""
    out = []
    for h in range(len(headers) - 1):
        found = []
        for z in range(bagAt(headers[h]), min(bagAt(headers[h + 1]), len(bags) - 1)):
            g0, m0 = struct.unpack("<HH", bags[z])
            g1, m1 = struct.unpack("<HH", bags[z + 1])
            found.append(([struct.unpack("<HH", gens[k]) for k in range(g0, min(g1, len(gens)))],
                          sum(acting(mods[k]) for k in range(m0, min(m1, len(mods))))))
        out.append(found)
    return out


def inRange(generators, which, value):
    return all((a & 255) <= value <= (a >> 8) for o, a in generators if o == which)


def load(path):
    data = open(path, "rb").read()
    parts = {}
    for cid, offset, size in chunks(data, 12, len(data)):
        if cid == b"LIST":
            for inner, o, s in chunks(data, offset + 4, offset + size):
                parts[inner.decode("latin1")] = data[o:o + s]
    phdr, inst, shdr = records(parts["phdr"], 38), records(parts["inst"], 22), records(parts["shdr"], 46)
    presets = zones(phdr, records(parts["pbag"], 4), records(parts["pgen"], 4), records(parts["pmod"], 10),
                    lambda h: struct.unpack("<H", h[24:26])[0])
    instruments = zones(inst, records(parts["ibag"], 4), records(parts["igen"], 4), records(parts["imod"], 10),
                        lambda h: struct.unpack("<H", h[20:22])[0])
    byNumber, names = {}, {}
    for p in range(len(phdr) - 1):
        program, bank = struct.unpack("<HH", phdr[p][20:24])
        byNumber.setdefault((bank, program), presets[p])
        names.setdefault((bank, program), phdr[p][:20].split(b"\0")[0].decode("latin1"))
    return byNumber, instruments, shdr, names


def playing(font, program, note, velocity):
    """The combined zones that sound: (generators by number, modulator count, sample header)."""
    byNumber, instruments, shdr, names = font
    presetZones = byNumber.get((0, program), [])
    presetGlobal, presetMods = [], 0
    if presetZones and not any(o == 41 for o, a in presetZones[0][0]):
        (presetGlobal, presetMods), presetZones = presetZones[0], presetZones[1:]
    out = []
    for pg, pm in presetZones:
        if not inRange(pg, 43, note) or not inRange(pg, 44, velocity) or not any(o == 41 for o, a in pg):
            continue
        added = {o: signed(a) for o, a in presetGlobal if o not in RANGES}
        added.update({o: signed(a) for o, a in pg if o not in RANGES})
        instrumentZones = instruments[added[41]] if added[41] < len(instruments) else []
        instGlobal, instMods = [], 0
        if instrumentZones and not any(o == 53 for o, a in instrumentZones[0][0]):
            (instGlobal, instMods), instrumentZones = instrumentZones[0], instrumentZones[1:]
        for ig, im in instrumentZones:
            if not inRange(ig, 43, note) or not inRange(ig, 44, velocity) or not any(o == 53 for o, a in ig):
                continue
            g = {o: signed(a) for o, a in instGlobal if o not in RANGES}
            g.update({o: signed(a) for o, a in ig if o not in RANGES})
            for o, a in added.items():
                if o not in (41, 53, 54, 57, 58, 46, 47, 0, 1, 2, 3, 4, 12, 45, 50):
                    g[o] = g.get(o, DEFAULTS.get(o, 0)) + a
            if g[53] < len(shdr):
                out.append((g, pm + presetMods + im + instMods, shdr[g[53]]))
    return out


def reasons(zonesPlaying, velocity):
    found = []
    value = lambda g, o: g.get(o, DEFAULTS.get(o, 0))
    heard = lambda g: value(g, 8) + max(0, value(g, 10), value(g, 11)) < 13500 + 1200
    if any(value(g, 5) or value(g, 6) or value(g, 7) for g, m, s in zonesPlaying):
        found.append("vibrato")
    if any((value(g, 10) or value(g, 11)) and heard(g) for g, m, s in zonesPlaying):
        found.append("sweep")
    if any(value(g, 13) for g, m, s in zonesPlaying):
        found.append("tremolo")
    if any(value(g, 8) < 13500 for g, m, s in zonesPlaying):
        found.append("filter")
    if any(value(g, 9) > (169 if value(g, 8) < 13500 else 0) for g, m, s in zonesPlaying):
        found.append("resonance")
    if any(value(g, 37) > 0 and 2 ** (max(value(g, 34), -12000) / 1200) < 0.55
           and (value(g, 36) > -12000 or value(g, 35) > -5000) for g, m, s in zonesPlaying):
        found.append("envelope")
    if any(m for g, m, s in zonesPlaying):
        found.append("modulators")
    pitches = set()
    for g, m, s in zonesPlaying:
        root = value(g, 58) if 0 <= value(g, 58) <= 127 else (s[40] if s[40] <= 127 else 60)
        correction = struct.unpack("<b", s[41:42])[0]
        pitches.add(round(root * 100 - 100 * value(g, 51) - value(g, 52) - correction))
    if pitches and max(pitches) - min(pitches) > 1:
        found.append("detuned")
    return found


def describe(zonesPlaying):
    parts = []
    for g, m, s in zonesPlaying:
        name = s[:20].split(b"\0")[0].decode("latin1")
        shown = ",".join(f"{NAMES.get(o, o)}={a}" for o, a in sorted(g.items())
                         if o not in (41, 53, 15, 16) and a != DEFAULTS.get(o, 0))
        parts.append(f"[{name}: {shown}{'; ' + str(m) + ' modulators acting' if m else ''}]")
    return " ".join(parts)


def main():
    font = load(sys.argv[1])
    for line in open(sys.argv[2]):
        fields = line.split()
        program, note, velocity = int(fields[0]), int(fields[1]), int(fields[2])
        found = playing(font, program, note, velocity)
        print(line.rstrip("\n"), ",".join(reasons(found, velocity)) or "-",
              f"{font[3].get((0, program), '?')!r}:", describe(found))


if __name__ == "__main__":
    main()
