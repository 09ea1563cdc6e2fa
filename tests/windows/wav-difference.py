#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares two renders of sorvane-batch (32-bit float WAV files) sample by sample.

Prints the largest difference against the first file's peak, in dB, with the RMS of the
difference against the first file's RMS and the place of the largest difference, and exits with
1 when the largest difference lies above the bound (or the files differ in rate, channels or
length, or the reference is near silence where it must sound), 2 when a file cannot be read. The
chunks are read here: the wave module refuses format 3.
Usage: wav-difference.py [--sounding=START:END] <reference.wav> <other.wav> <bound in dB, e.g. -90>
  --sounding: the seconds in which the reference's RMS must be above -40 dBFS, so that a render
  gone silent in both builds cannot pass.
"""
import array
import math
import struct
import sys

floatFormat = 3
extensibleFormat = 0xFFFE
# The sub-format of an extensible header whose samples are IEEE floats.
floatSubFormat = bytes.fromhex("0300000000001000800000aa00389b71")


class Unreadable(Exception):
    pass


def readFloatWav(path):
    """The rate, the channels and the interleaved samples of a 32-bit float WAV file."""
    with open(path, "rb") as file:
        data = file.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise Unreadable(f"{path}: not a RIFF WAVE file")
    chunks = {}
    at = 12
    while at + 8 <= len(data):
        chunkId = data[at : at + 4]
        (size,) = struct.unpack_from("<I", data, at + 4)
        if at + 8 + size > len(data):
            raise Unreadable(f"{path}: the chunk {chunkId!r} at {at} runs past the end of the file")
        chunks.setdefault(chunkId, data[at + 8 : at + 8 + size])
        at += 8 + size + (size & 1)
    if b"fmt " not in chunks or b"data" not in chunks:
        raise Unreadable(f"{path}: no fmt or data chunk (chunks: {sorted(chunks)})")
    fmt = chunks[b"fmt "]
    tag, channels, rate, _, blockAlign, bits = struct.unpack_from("<HHIIHH", fmt)
    isFloat = tag == floatFormat or (tag == extensibleFormat and len(fmt) >= 40 and fmt[24:40] == floatSubFormat)
    if not isFloat or bits != 32 or blockAlign != 4 * channels:
        raise Unreadable(f"{path}: format {tag:#x}, {bits} bits, {channels} channels: not 32-bit float")
    samples = array.array("f")
    samples.frombytes(chunks[b"data"][: len(chunks[b"data"]) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    return rate, channels, samples


def decibels(ratio):
    return 20 * math.log10(ratio) if ratio > 0 else -math.inf


def main():
    arguments = sys.argv[1:]
    sounding = None
    if arguments and arguments[0].startswith("--sounding="):
        sounding = tuple(float(s) for s in arguments.pop(0).split("=", 1)[1].split(":"))
    if len(arguments) != 3:
        print("\n".join(__doc__.strip().splitlines()[-3:]), file=sys.stderr)
        return 2
    referencePath, otherPath, bound = arguments[0], arguments[1], float(arguments[2])
    try:
        rate, channels, reference = readFloatWav(referencePath)
        otherRate, otherChannels, other = readFloatWav(otherPath)
    except (OSError, Unreadable) as error:
        print(error, file=sys.stderr)
        return 2

    frames, otherFrames = len(reference) // channels, len(other) // max(otherChannels, 1)
    if (rate, channels, frames) != (otherRate, otherChannels, otherFrames):
        print(f"the files differ: {rate} Hz, {channels} channels, {frames} frames against "
              f"{otherRate} Hz, {otherChannels} channels, {otherFrames} frames")
        return 1

    peak = max(map(abs, reference), default=0.0)
    if peak == 0:
        print("the reference is silent: nothing to compare")
        return 1

    if sounding is not None:
        start, end = (min(int(t * rate), frames) * channels for t in sounding)
        part = reference[start:end]
        level = decibels(math.sqrt(sum(a * a for a in part) / len(part))) if part else -math.inf
        if level < -40:
            print(f"the reference is near silence from {sounding[0]:g} s to {sounding[1]:g} s: RMS {level:.1f} dBFS")
            return 1

    largest, largestAt, firstAbove = 0.0, 0, None
    limit = peak * 10 ** (bound / 20)
    signalSquares = differenceSquares = 0.0
    for i, (a, b) in enumerate(zip(reference, other)):
        difference = abs(a - b)
        signalSquares += a * a
        differenceSquares += difference * difference
        if difference > largest:
            largest, largestAt = difference, i
        if firstAbove is None and difference > limit:
            firstAbove = i

    def place(i):
        return f"frame {i // channels} ({i // channels / rate:.4f} s), channel {i % channels}: {reference[i]!r} against {other[i]!r}"

    figure = decibels(largest / peak)
    print(f"{frames} frames at {rate} Hz, peak {decibels(peak):.1f} dBFS; largest difference {figure:.1f} dB "
          f"against the peak ({decibels(largest):.1f} dBFS), RMS of the difference "
          f"{decibels(math.sqrt(differenceSquares / signalSquares)):.1f} dB against the signal's; bound {bound:g} dB")
    if largest > 0:
        print(f"largest difference at {place(largestAt)}")
    else:
        print("every sample is equal in both")
    if figure > bound:
        print(f"first difference above the bound at {place(firstAbove)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
