// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a sample's sound starts, for skipping the silence recorded before it.
#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** The frame to play a sample from where its sound starts later than its first 5 ms: on the
        last zero crossing at least 1 ms before its first audible frame, the first within 50 dB of
        its peak and no quieter than -60 dB from full scale (below that lies the noise of a
        recording's silence). Nothing where the sound starts sooner, or there is none.
        The audio is the sample's start, mixed to mono, at its rate.
    */
    std::optional<juce::int64> findSoundStart (const std::vector<float>& mono, double sampleRate);
} // namespace sorvane
