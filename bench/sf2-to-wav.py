#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Export the melodic samples of a SoundFont 2 file as WAV files that carry their true pitch.

    sf2-to-wav.py FILE.sf2 OUTPUT_FOLDER

Each sample that an instrument zone of a melodic preset (any bank but 128, the percussion bank)
plays becomes a 16-bit mono WAV file at the sample's own rate, in a folder named after the first
such instrument, named by the sample's index in the file (NNNN.wav: a name that holds no note,
layer, take or side for sorvane-batch to read). Its smpl chunk gives the pitch the recording
really sounds, the one a player plays at its root key in tune:

    root       = the zone's overridingRootKey where it gives one, else the sample's original pitch
    correction = the sample's pitchCorrection + the zone's fineTune + 100 * its coarseTune, in
                 cents: the shift a player applies to bring the recording to its root key, so a
                 recording 4 cents sharp carries -4
    true pitch = root - correction / 100, in MIDI notes

The instrument's global zone gives the defaults of its other zones; preset-level generators are
ignored, as they shift whole presets and say nothing of the recording. The true pitch is written
as dwMIDIUnityNote = floor(true pitch) and dwMIDIPitchFraction = the rest in 2^-32 semitones, how
far above its unity note the sample sounds, which is how sorvane-batch reads it (a fraction f is a
tuning of -100 * f / 2^32 cents): unity + fraction is the true pitch to the cent.

The audio is the sample from its start to its end. A sample that its zone loops (sampleModes 1
or 3) and that lasts under 2.5 s is played as a sampler holds it: up to the loop's end, the loop
again until it lasts 2.5 s, then the rest. Its loop goes into the smpl chunk too.

Left out, and counted on standard error: ROM samples, linked samples (the halves of a stereo
pair are mono samples and stay), samples without a root (an original pitch over 127), and samples
that different zones play at different true pitches.

OUTPUT_FOLDER/manifest.csv lists each file: its folder and name, its true pitch in MIDI notes, and
what it came from (the sample's name, root and correction, the instrument, and the first
melodic preset that plays it).
"""

import csv
import os
import re
import struct
import sys

# The generators (operators) read here.
GEN_STARTLOOP_OFFSET, GEN_ENDLOOP_OFFSET = 2, 3
GEN_STARTLOOP_COARSE, GEN_ENDLOOP_COARSE = 45, 50
GEN_INSTRUMENT = 41
GEN_COARSE_TUNE, GEN_FINE_TUNE = 51, 52
GEN_SAMPLE_ID = 53
GEN_SAMPLE_MODES = 54
GEN_OVERRIDING_ROOT_KEY = 58

PERCUSSION_BANK = 128
SAMPLE_TYPE_LINKED = 8
SAMPLE_TYPE_ROM = 0x8000
SUSTAIN_SECONDS = 2.5


class SoundFontError(Exception):
    pass


def read_chunks(data, start, end):
    """The chunks from start to end as (id, offset of their data, size)."""
    position = start

    while position + 8 <= end:
        chunk_id, size = struct.unpack_from("<4sI", data, position)

        if position + 8 + size > end:
            raise SoundFontError("the %s chunk runs past its list" % chunk_id.decode("latin-1"))

        yield chunk_id, position + 8, size
        position += 8 + size + (size & 1)


def read_list(data, lists, list_type):
    """The chunks of one LIST of a RIFF file's top level, as {id: (offset, size)}."""
    if list_type not in lists:
        raise SoundFontError("no %s list" % list_type.decode())

    offset, size = lists[list_type]
    return {chunk_id: (at, length) for chunk_id, at, length in read_chunks(data, offset, offset + size)}


def read_records(data, chunks, chunk_id, fmt):
    """The records of a chunk, each a tuple; the last is the list's terminal record."""
    if chunk_id not in chunks:
        raise SoundFontError("no %s chunk" % chunk_id.decode())

    offset, size = chunks[chunk_id]
    record_size = struct.calcsize(fmt)

    if size % record_size != 0 or size < 2 * record_size:
        raise SoundFontError("the %s chunk holds %d bytes" % (chunk_id.decode(), size))

    return [struct.unpack_from(fmt, data, offset + i * record_size) for i in range(size // record_size)]


def text_of(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1").strip()


class SoundFont:
    """The parts of a SoundFont 2 file that say which samples sound at which pitch."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()

        riff, size, form = struct.unpack_from("<4sI4s", self.data, 0)

        if riff != b"RIFF" or form != b"sfbk":
            raise SoundFontError("not a SoundFont 2 file")

        lists = {}

        for chunk_id, offset, length in read_chunks(self.data, 12, min(len(self.data), 8 + size)):
            if chunk_id == b"LIST" and length >= 4:
                lists[self.data[offset:offset + 4]] = (offset + 4, length - 4)

        sdta = read_list(self.data, lists, b"sdta")
        pdta = read_list(self.data, lists, b"pdta")

        if b"smpl" not in sdta:
            raise SoundFontError("no 16-bit sample data")

        self.points_offset, points_size = sdta[b"smpl"]
        self.num_points = points_size // 2

        self.presets = read_records(self.data, pdta, b"phdr", "<20sHHHIII")
        self.preset_bags = read_records(self.data, pdta, b"pbag", "<HH")
        self.preset_gens = read_records(self.data, pdta, b"pgen", "<Hh")
        self.instruments = read_records(self.data, pdta, b"inst", "<20sH")
        self.instrument_bags = read_records(self.data, pdta, b"ibag", "<HH")
        self.instrument_gens = read_records(self.data, pdta, b"igen", "<Hh")
        self.samples = read_records(self.data, pdta, b"shdr", "<20sIIIIIBbHH")

    @staticmethod
    def zones(bags, gens, first_bag, end_bag, terminal):
        """The zones of one preset or instrument, each a {generator: amount} over the global
        zone's. A zone ends at its terminal generator (instrument or sampleID); a first zone
        without one is the global zone, and any later one is ignored."""
        zones = []

        for bag in range(first_bag, min(end_bag, len(bags) - 1)):
            zone = {}

            for operator, amount in gens[bags[bag][0]:min(bags[bag + 1][0], len(gens) - 1)]:
                zone[operator] = amount

                if operator == terminal:
                    break

            zones.append(zone)

        defaults = zones.pop(0) if zones and terminal not in zones[0] else {}
        return [{**defaults, **zone} for zone in zones if terminal in zone]

    def melodic_instruments(self):
        """Each instrument that a preset outside the percussion bank plays, with the first such
        preset as bank:program name."""
        found = {}

        for index in range(len(self.presets) - 1):
            name, program, bank, first_bag = self.presets[index][:4]

            if bank == PERCUSSION_BANK:
                continue

            for zone in self.zones(self.preset_bags, self.preset_gens, first_bag, self.presets[index + 1][3], GEN_INSTRUMENT):
                instrument = zone[GEN_INSTRUMENT] & 0xFFFF

                if instrument < len(self.instruments) - 1:
                    found.setdefault(instrument, "%d:%d %s" % (bank, program, text_of(name)))

        return found

    def instrument_zones(self, instrument):
        return self.zones(self.instrument_bags, self.instrument_gens, self.instruments[instrument][1],
                          self.instruments[instrument + 1][1], GEN_SAMPLE_ID)

    def points(self, start, end):
        """The 16-bit sample points from start up to end, as little-endian bytes."""
        return self.data[self.points_offset + 2 * start:self.points_offset + 2 * end]


def true_cents(sample, zone):
    """The MIDI pitch, in cents, at which a zone's sample sounds, and its root and correction;
    None without a root."""
    original_pitch, pitch_correction = sample[6], sample[7]
    override = zone.get(GEN_OVERRIDING_ROOT_KEY, -1)
    root = override if 0 <= override <= 127 else original_pitch

    if root > 127:
        return None

    correction = pitch_correction + zone.get(GEN_FINE_TUNE, 0) + 100 * zone.get(GEN_COARSE_TUNE, 0)
    return 100 * root - correction, root, correction


def zone_loop(sample, zone):
    """The loop a zone plays, from its first point up to the one after it, in the file's
    points; None where the zone does not loop or the loop does not lie inside the sample."""
    if zone.get(GEN_SAMPLE_MODES, 0) & 3 not in (1, 3):
        return None

    start, end, loop_start, loop_end = sample[1:5]
    loop_start += zone.get(GEN_STARTLOOP_OFFSET, 0) + 32768 * zone.get(GEN_STARTLOOP_COARSE, 0)
    loop_end += zone.get(GEN_ENDLOOP_OFFSET, 0) + 32768 * zone.get(GEN_ENDLOOP_COARSE, 0)
    return (loop_start, loop_end) if start <= loop_start < loop_end <= end else None


def sanitise(name):
    """A name as a folder name on any file system."""
    cleaned = re.sub(r"[^A-Za-z0-9 _+#()-]+", "_", name).strip(" _")
    return cleaned or "unnamed"


def held_audio(soundfont, sample, loop):
    """The sample's audio, its loop repeated as a held note repeats it until it lasts
    SUSTAIN_SECONDS; and the loop's first and last frame in that audio."""
    start, end, rate = sample[1], sample[2], sample[5]

    if loop is None:
        return soundfont.points(start, end), None

    loop_start, loop_end = loop
    audio = bytearray(soundfont.points(start, loop_end))
    repeat = soundfont.points(loop_start, loop_end)

    while len(audio) // 2 + (end - loop_end) < SUSTAIN_SECONDS * rate:
        audio += repeat

    audio += soundfont.points(loop_end, end)
    return bytes(audio), (loop_start - start, loop_end - start - 1)


def wav_bytes(points, rate, cents, loop):
    """A 16-bit mono WAV file of points (little-endian bytes) whose smpl chunk gives the MIDI
    pitch cents and, where there is one, the forward loop (first frame, last frame)."""
    unity, cents_above = divmod(cents, 100)
    fraction = min(round(cents_above * 2 ** 32 / 100), 2 ** 32 - 1)
    loops = [loop] if loop is not None else []
    smpl = struct.pack("<9I", 0, 0, round(1e9 / rate), unity, fraction, 0, 0, len(loops), 0)

    for first, last in loops:
        smpl += struct.pack("<6I", 0, 0, first, last, 0, 0)

    fmt = struct.pack("<HHIIHH", 1, 1, rate, 2 * rate, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(points)) + points + b"\0" * (len(points) & 1)
    body += b"smpl" + struct.pack("<I", len(smpl)) + smpl
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: sf2-to-wav.py FILE.sf2 OUTPUT_FOLDER\n")
        return 2

    soundfont = SoundFont(argv[1])
    output = argv[2]
    num_samples = len(soundfont.samples) - 1

    # Every melodic zone of every sample: its instrument, its true pitch and its loop.
    uses = {}
    instruments = soundfont.melodic_instruments()

    for instrument in sorted(instruments):
        for zone in soundfont.instrument_zones(instrument):
            index = zone[GEN_SAMPLE_ID] & 0xFFFF

            if index < num_samples:
                uses.setdefault(index, []).append((instrument, zone))

    skipped = {"ROM": 0, "linked": 0, "no root": 0, "different pitches": 0, "empty": 0}
    folders = {}
    rows = []

    for index in sorted(uses):
        sample = soundfont.samples[index]
        sample_type = sample[9]

        if sample_type & SAMPLE_TYPE_ROM:
            skipped["ROM"] += 1
            continue

        if sample_type & SAMPLE_TYPE_LINKED:
            skipped["linked"] += 1
            continue

        pitches = {true_cents(sample, zone) for _, zone in uses[index]}
        cents = {pitch[0] if pitch is not None else None for pitch in pitches}

        if None in cents:
            skipped["no root"] += 1
            continue

        if len(cents) > 1:
            skipped["different pitches"] += 1
            continue

        start, end = sample[1], sample[2]

        if not start < end <= soundfont.num_points:
            skipped["empty"] += 1
            continue

        instrument = uses[index][0][0]
        loops = [zone_loop(sample, zone) for _, zone in uses[index]]
        audio, loop = held_audio(soundfont, sample, next((l for l in loops if l is not None), None))

        if instrument not in folders:
            name = sanitise(text_of(soundfont.instruments[instrument][0]))
            taken = set(folders.values())
            folders[instrument] = name if name not in taken else "%s (%d)" % (name, instrument)
            os.makedirs(os.path.join(output, folders[instrument]), exist_ok=True)

        file_name = "%04d.wav" % index
        pitch, root, correction = min(pitches)

        with open(os.path.join(output, folders[instrument], file_name), "wb") as f:
            f.write(wav_bytes(audio, sample[5], pitch, loop))

        rows.append([folders[instrument], file_name, "%.2f" % (pitch / 100), text_of(sample[0]), root, correction,
                     text_of(soundfont.instruments[instrument][0]), instruments[instrument]])

    with open(os.path.join(output, "manifest.csv"), "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["folder", "file", "true_midi", "sample", "root", "correction_cents", "instrument", "preset"])
        writer.writerows(rows)

    left_out = ", ".join("%d %s" % (count, reason) for reason, count in skipped.items() if count)
    sys.stderr.write("%d samples written to %d folders; left out: %s\n" % (len(rows), len(folders), left_out or "none"))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (SoundFontError, struct.error) as error:
        sys.stderr.write("sf2-to-wav.py: %s\n" % error)
        sys.exit(1)
