// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a musician chose for one sample of a folder's map, over what its name, its file and its
// audio give. Each value left unset keeps the mapping's own, so that a choice says only what was
// changed and the rest follows the samples when they change.
#include "SamplePlace.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    struct SampleChoice
    {
        bool leftOut = false; ///< the sample is left out of the preset, and its problems with it

        // Its place among its note's samples, as a name would give it.
        std::optional<int> root; ///< its root note; the keys between roots are shared out again
        std::optional<int> layer; ///< its velocity layer on its note, from 1 (the softest)
        std::optional<int> take; ///< its round-robin take on its layer, from 1
        std::optional<StereoSide> side; ///< its half of a stereo pair

        // Its line, as the musician set it after the mapping laid it out.
        std::optional<int> loNote, hiNote; ///< its keys, 0 to 127
        std::optional<int> loVel, hiVel; ///< its velocities, 1 to 127
        std::optional<int> tuningCents; ///< its tuning, replacing the file's or the audio's
        std::optional<double> volumeDecibels; ///< its level, 0 for as recorded
        std::optional<int> pan; ///< -100 (left) to 100 (right)
        std::optional<juce::int64> start; ///< the first frame played
        std::optional<bool> loopOn; ///< false plays it without a loop
        std::optional<juce::int64> loopStart, loopEnd; ///< its loop, in frames, the end included

        bool isEmpty() const
        {
            return ! leftOut && ! root && ! layer && ! take && ! side && ! loNote && ! hiNote && ! loVel && ! hiVel
                   && ! tuningCents && ! volumeDecibels && ! pan && ! start && ! loopOn && ! loopStart && ! loopEnd;
        }
    };
} // namespace sorvane
