// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sorvane
{
    /** The pitch a sample's audio sounds: the nearest MIDI note, and how far above it, in cents. */
    struct SamplePitch
    {
        int note = 0; ///< 0 to 127
        double cents = 0; ///< from -50 to 50
        bool mayBeOctaveLower =
            false; ///< the audio also bears out the note an octave below: a low string or reed whose second partial outweighs its first
        bool mayBeOctaveHigher =
            false; ///< the audio also bears out the note an octave above: an organ's 16-foot stop, whose even partials outweigh its odd ones
        unsigned octavesAboveBorneOut =
            0; ///< bit k - 1 set: the series of the note k octaves above sounds in the audio, from its first partial (the pitch's 2^k-th) on
        unsigned octavesBelowBorneOut =
            0; ///< bit k - 1 set: the partials heard sit on the series of the note k octaves below, as a harmonic tone's do
    };
} // namespace sorvane
