// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How Sorvane Map words a line's values for a musician: tuning in cents, loops in seconds with
// their frames beside, counts of samples.
#include "preset/PresetDocument.h"

#include <juce_core/juce_core.h>

namespace sorvane
{
    /** A tuning with its sign and unit: "+6 cents", "-1 cent", "0 cents". */
    juce::String describeCents (int cents);

    /** A time in seconds to the millisecond, without its unit: "1.250". */
    juce::String describeSeconds (juce::int64 frames, int sampleRate);

    /** A loop as a musician reads it: "1.250–2.500 s (55125–110250)", its first and last frames
        beside the seconds; the frames alone ("frames 55125–110250") where the rate is not known.
    */
    juce::String describeLoopTimes (const SampleLoop& loop, int sampleRate);

    /** The name that folders' names share, for a library of them: the whole of one name, or the
        start of several up to where they part ("Piano Soft" and "Piano Hard" share "Piano"), with
        no separator left at its end; nothing where they share less than two letters.
    */
    juce::String findCommonName (const juce::StringArray& names);
} // namespace sorvane
