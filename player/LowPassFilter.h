// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Decent Sampler's low-pass effects as the player plays them: the 2-pole resonant low-pass
// ("lowpass", and "lowpass_4pl", its older name) and the single pole one ("lowpass_1pl"), their
// coefficients made once when a player is built, and a voice's state stepped a frame at a time in
// the audio callback.
//
// The 2-pole filter is the bilinear-transform biquad of Robert Bristow-Johnson's cookbook, with the
// effect's resonance as its Q: the format's guide describes a 2-pole resonant filter, calls the
// resonance a Q (0.7 by default, near the Butterworth 0.707: no peak), and it is the filter
// FluidSynth and sfizz play a SoundFont's and an SFZ's low-pass with, so an imported filter's
// response carries over as its source's.

namespace sorvane
{
    /** A low-pass effect as a preset gives it. */
    struct LowPassEffect
    {
        bool singlePole = false; ///< lowpass_1pl: no resonance
        double frequency = 22000.0; ///< Hz
        double resonance = 0.7; ///< the Q
    };

    /** The coefficients of one stage, normalised by a0: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2. */
    struct LowPassCoefficients
    {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

        /** The effect's coefficients at a rate; a frequency at or past the band's edge passes
            (nearly) everything, as the filter cannot go further.
        */
        static LowPassCoefficients make (const LowPassEffect& effect, double sampleRate) noexcept;

        /** The gain at a frequency, from the coefficients: what the filter does to a steady tone. */
        double getMagnitude (double frequency, double sampleRate) const noexcept;
    };

    /** One stage's memory for one channel, in transposed direct form II. */
    struct LowPassState
    {
        float s1 = 0, s2 = 0;

        float process (const LowPassCoefficients& c, float x) noexcept
        {
            const auto y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };
} // namespace sorvane
