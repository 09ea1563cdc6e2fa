// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small SoundFont 2 file laid out byte by byte: three presets over a mono sample whose loop ends
// on its last frame and a linked stereo pair, with or without its sm24 chunk; for the import's
// tests, and as a file for the scripts that compare the Windows build's import with Linux's.
#include <cstdint>
#include <string>

namespace TinySoundFont
{
    void put16 (std::string& out, int value);
    void put32 (std::string& out, std::uint32_t value);

    /** A RIFF chunk: its id, its size and its body, padded to an even size. */
    std::string chunk (const std::string& id, const std::string& body);

    struct TinySample
    {
        std::string name;
        std::uint32_t start, end, startLoop, endLoop;
        int pitch, correction, link, type;
    };

    constexpr int frameRate = 44100;
    constexpr double period = 100.0; // 441 Hz

    /** Two samples (one a stereo pair of two halves), each a sine of a period of 100 frames, 46
        frames of silence after each as the format asks.
    */
    extern const TinySample tinySamples[3];
    constexpr std::uint32_t numFrames = 10138;

    /** A frame of the font's sample data: its 16 bits, and the low byte sm24 adds. */
    int sample16 (std::uint32_t frame);
    int lowByte (std::uint32_t frame);

    /** The font: preset 0:0 plays an instrument of two zones of Sine A (looped on the low keys at
        half a semitone a key, not on the high ones, an octave up and on a root of its own) under a
        global zone (a low-pass filter the high keys turn off), the preset's own zones adding a
        fine tune and narrowing the keys; preset 0:1 plays the pair (its left side panned left, its
        right left in the middle, a filter the modulation envelope sweeps), looped until release,
        in an exclusive class, the velocities of both levels intersected, at a scale tuning past
        Decent Sampler's, its velocity taking nothing off by a modulator of amount 0 and a
        modulator on the filter; preset 0:2 plays the right side alone on three keys, panned, its
        decay following the key, its instrument's and preset's velocity modulators adding to half
        the default's. Preset 0:0 takes the default modulator's velocity response.
    */
    std::string tinyFont (bool with24Bits);
} // namespace TinySoundFont
