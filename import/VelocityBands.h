// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A SoundFont's velocity response in Decent Sampler's terms. The format's default modulator takes
// 40 log10 (127 / velocity) dB off a note (at its amount of 960 cB, as FluidSynth plays it), twice
// what Decent Sampler's only velocity response, ampVelTrack at its full 1, takes: so a zone's line
// is split into bands of velocity, each with the volume that brings ampVelTrack's straight line to
// the format's curve at the band's middle (at 127 in the loudest).

#include <vector>

namespace sorvane
{
    struct VelocityBand
    {
        int loVel = 1, hiVel = 127;
        double volumeDecibels = 0.0; ///< added to the line's own volume
    };

    /** The bands a line over loVel to hiVel (from 1 to 127) is played in for the amount, played at
        ampVelTrack's full 1: one band where ampVelTrack's line is the curve (an amount of 480), and
        otherwise the line's velocities in the fixed bands that keep the curve within 1 dB of its
        level at 127 from velocity 13 up at the default amount (13 bands over the whole range).
    */
    std::vector<VelocityBand> getVelocityBands (int loVel, int hiVel, int amount);
} // namespace sorvane
