// SPDX-License-Identifier: GPL-3.0-or-later
#include "VelocityBands.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace sorvane
{
    namespace
    {
        // Each band's highest velocity, from the softest: below the loudest, each spans a ratio of
        // 10^0.1 or less from 13 up, so that ampVelTrack's half of the curve leaves it within 1 dB
        // at the band's edges; the softest three, 40 dB and more down, are wider. The loudest band
        // is true at 127, where the font plays at its own level, and within 1 dB down to its 114.
        constexpr int bandTops[] = { 5, 9, 12, 16, 21, 27, 34, 43, 55, 70, 89, 113, 127 };

        // What ampVelTrack at its full 1 takes off, in decibels.
        double ampVelTrackDecibels (double velocity) { return 20.0 * std::log10 (127.0 / velocity); }

        // What the format's modulator of the amount takes off, as FluidSynth plays it: its concave
        // curve gives 960 cB a fall of 40 log10 (127 / velocity) dB, and the attenuation is never
        // below none.
        double soundFontDecibels (double velocity, int amount)
        {
            return juce::jmax (0.0, amount / 24.0 * std::log10 (127.0 / velocity));
        }
    } // namespace

    std::vector<VelocityBand> getVelocityBands (int loVel, int hiVel, int amount)
    {
        loVel = juce::jlimit (1, 127, loVel);
        hiVel = juce::jlimit (loVel, 127, hiVel);
        const auto bandOf = [amount] (int lo, int hi)
        {
            // The band's middle on the curve, which is even in the logarithm of the velocity; the
            // loudest velocity's own level.
            const auto middle = hi == 127 ? 127.0 : std::sqrt ((double) lo * hi);
            return VelocityBand { lo, hi, ampVelTrackDecibels (middle) - soundFontDecibels (middle, amount) };
        };

        if (amount == 480)
            return { VelocityBand { loVel, hiVel, 0.0 } };

        std::vector<VelocityBand> bands;
        auto bottom = 1;

        for (auto top : bandTops)
        {
            if (top >= loVel && bottom <= hiVel)
                bands.push_back (bandOf (juce::jmax (bottom, loVel), juce::jmin (top, hiVel)));

            bottom = top + 1;
        }

        return bands;
    }
} // namespace sorvane
