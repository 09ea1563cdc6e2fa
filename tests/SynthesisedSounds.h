// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sounds made by the tests themselves for the pitch detection: tones of a known pitch, shaped as
// instruments shape them, and sounds without a pitch. Deterministic for a given seed.
#include <cstdint>
#include <string>
#include <vector>

namespace SynthesisedSounds
{
    constexpr double sampleRate = 44100.0;

    /** A tone: its pitch, and what makes it more than a sine. */
    struct Tone
    {
        double midi = 60; ///< the pitch, as a MIDI note that may have a fraction
        double seconds = 1.5;
        int numPartials = 8;
        double fundamental = 1.0; ///< the first partial's level against the second's: 0 leaves it out
        double evenPartials =
            1.0; ///< the even partials' level against a plain tone's, raised as an organ's 8-foot stop drawn with its 16-foot raises them
        double stretch = 0; ///< inharmonicity B: partial k at k * f * sqrt (1 + B k^2), as a piano's
        double vibratoCents = 0, vibratoHz = 5.5;
        double attackNoise = 0; ///< the level of a 15 ms noise burst at the start
        double decaySeconds = 0; ///< the time to fall by 60 dB, as a plucked string does; 0 sustains
        double noise = 0; ///< the level of white noise throughout, against the tone's peak of 0.5
    };

    std::vector<float> synthesise (const Tone& tone, std::uint32_t seed = 1);

    /** White noise of the given level; with decaySeconds, it fades as a cymbal or a snare does. */
    std::vector<float> noise (double seconds, double level, double decaySeconds, std::uint32_t seed = 1);

    /** Single-sample clicks at the given rate, in silence. */
    std::vector<float> clicks (double seconds, double perSecond);

    /** The sound as a 16-bit mono WAV file at 44.1 kHz, laid out by the tests' own helper. */
    std::string toWavFile (const std::vector<float>& samples);

    /** The sound as a 16-bit mono FLAC file at 44.1 kHz, with the metadata blocks given, encoded by
        the tests' own helper.
    */
    std::string toFlacFile (const std::vector<float>& samples, const std::vector<std::string>& blocks = {});

    /** What a rendered tone sounds: its frequency from the rising zero crossings, placed between
        samples, over the samples given; 0 where there are fewer than two.
    */
    double estimateFrequency (const float* samples, int numSamples, double rate);
} // namespace SynthesisedSounds
