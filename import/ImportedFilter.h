// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A source's standing low-pass filter as Decent Sampler's group low-pass effect (a 2-pole resonant
// filter whose resonance is its Q), following how the source's own player filters: FluidSynth's
// for a SoundFont, sfizz's for an SFZ, Hydrogen's for a kit. What moves a filter (envelopes, LFOs,
// velocity) has no like in the effect, and is named by the importers as before.

#include "preset/InstrumentDocument.h"

#include <optional>

namespace sorvane
{
    /** A filter carried over: the group's effect, the level the source's player takes off with it,
        and whether its resonance was more than the effect's highest and played at that.
    */
    struct CarriedLowPass
    {
        GroupLowPass lowPass;
        double gainDecibels = 0.0;
        bool resonanceCapped = false;
    };

    /** A SoundFont zone's initialFilterFc (absolute cents: 8.176 Hz at 0) and initialFilterQ
        (centibels); none where the cutoff is at the format's "no filter", 13500 cents, or above.
    */
    std::optional<CarriedLowPass> carrySoundFontFilter (int cutoffCents, int qCentibels);

    /** The modulation envelope's mean level over a note's first second, from 0 to 1: its
        delay, attack, hold and decay in timecents and its sustain in tenths of a percent below
        the peak, the generators as a zone gives them.
    */
    double getModulationEnvelopeMean (int delay, int attack, int hold, int decay, int sustain);

    /** An SFZ region's cutoff (Hz) and resonance (dB) for fil_type=lpf_2p, the default; none where
        the cutoff lies past the effect's 22 kHz.
    */
    std::optional<CarriedLowPass> carrySfzFilter (double cutoffHz, double resonanceDb);

    /** A Hydrogen instrument's filterCutoff and filterResonance, each from 0 to 1 as drumkit.xml
        keeps them; none where they leave the sound as it is or would not be stable.
    */
    std::optional<CarriedLowPass> carryHydrogenFilter (double cutoff, double resonance);
} // namespace sorvane
