// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportedFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace sorvane
{
    namespace
    {
        CarriedLowPass makeCarried (double frequency, double q)
        {
            CarriedLowPass carried;
            carried.lowPass.frequency = juce::jlimit (0.0, 22000.0, std::round (frequency * 10.0) / 10.0);
            carried.resonanceCapped = q > GroupLowPass::maxResonance + 0.0005;
            carried.lowPass.resonance = std::round (juce::jmin (q, GroupLowPass::maxResonance) * 1000.0) / 1000.0;
            return carried;
        }
    } // namespace

    std::optional<CarriedLowPass> carrySoundFontFilter (int cutoffCents, int qCentibels)
    {
        // At 13500 cents (19.9 kHz) and above the format's filter is off.
        if (cutoffCents >= 13500)
            return {};

        // As FluidSynth: the format's lowest cutoff is 1500 cents (19.4 Hz); the Q's decibels are
        // taken from 0 to 96, less the 3.01 dB of a flat filter's corner so that 0 dB is no peak
        // (a Q of 0.707), and the whole level is lowered by half the peak's height, as the format
        // asks: FluidSynth multiplies by the square root of 1 / Q, which for its filters that do
        // nothing (a Q of 0.707) is a lift the unfiltered zones share, so what is taken off a
        // filtered zone against them is half its Q's decibels.
        const auto hz = 8.176 * std::pow (2.0, juce::jmax (1500, cutoffCents) / 1200.0);
        const auto qDecibels = juce::jlimit (0.0, 96.0, qCentibels / 10.0);
        auto carried = makeCarried (hz, std::pow (10.0, (qDecibels - 3.01) / 20.0));
        carried.gainDecibels = -qDecibels / 2.0;
        return carried;
    }

    double getModulationEnvelopeMean (int delay, int attack, int hold, int decay, int sustain)
    {
        // As FluidSynth runs it: a straight rise over the attack, the hold at the peak, then a
        // straight fall, at the rate that takes the whole of it in the decay, down to the sustain.
        const auto seconds = [] (int timecents)
        { return std::pow (2.0, juce::jlimit (-12000, 8000, timecents) / 1200.0); };
        const auto d = seconds (delay), a = seconds (attack), h = seconds (hold), fall = seconds (decay);
        const auto level = juce::jlimit (0.0, 1.0, 1.0 - sustain / 1000.0);
        constexpr int steps = 1000;
        double sum = 0;

        for (int i = 0; i < steps; ++i)
        {
            const auto t = (i + 0.5) / steps;
            sum += t < d           ? 0.0
                   : t < d + a     ? (t - d) / a
                   : t < d + a + h ? 1.0
                                   : juce::jmax (level, 1.0 - (t - d - a - h) / fall);
        }

        return sum / steps;
    }

    std::optional<CarriedLowPass> carrySfzFilter (double cutoffHz, double resonanceDb)
    {
        if (cutoffHz > 22000.0 || cutoffHz < 0.0)
            return {};

        // sfizz's lpf_2p is the same cookbook biquad, its Q the resonance's decibels as a gain,
        // with no level taken off.
        return makeCarried (cutoffHz, std::pow (10.0, juce::jlimit (0.0, 40.0, resonanceDb) / 20.0));
    }

    std::optional<CarriedLowPass> carryHydrogenFilter (double cutoff, double resonance)
    {
        // Hydrogen filters each note a frame at a time at its engine's rate (44.1 kHz unless the
        // musician sets another): band = r band + c (x - low), low += c band. That is a biquad with
        // the denominator 1 - (1 + r - c^2) z^-1 + r z^-2, whose poles are the cookbook low-pass's
        // at the frequency w0 and Q where cos w0 = 1 - c^2 / (1 + r) and Q = sin w0 (1 + r) / (2 (1 - r)).
        constexpr double rate = 44100.0;
        const auto c = juce::jlimit (0.0, 1.0, cutoff), r = juce::jlimit (0.0, 1.0, resonance);

        // Fully open and without resonance it passes the sound as it is; at full resonance it rings for ever.
        if ((c >= 1.0 && r <= 0.0) || r >= 1.0 || c <= 0.0)
            return {};

        const auto cosine = 1.0 - c * c / (1.0 + r);
        const auto w0 = std::acos (juce::jlimit (-1.0, 1.0, cosine));
        const auto frequency = w0 * rate / juce::MathConstants<double>::twoPi;

        if (frequency > 22000.0)
            return {};

        return makeCarried (frequency, std::sin (w0) * (1.0 + r) / (2.0 * (1.0 - r)));
    }
} // namespace sorvane
