// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapWords.h"

namespace sorvane
{
    // The en dash of a range, as a musician reads "1.250–2.500 s".
    static const juce::String rangeDash = juce::String::fromUTF8 ("\xe2\x80\x93");

    juce::String describeCents (int cents)
    {
        const auto magnitude = std::abs ((juce::int64) cents);
        return juce::String (cents > 0   ? "+"
                             : cents < 0 ? "-"
                                         : "")
               + juce::String (magnitude) + (magnitude == 1 ? " cent" : " cents");
    }

    juce::String describeSeconds (juce::int64 frames, int sampleRate)
    {
        // Rounded to the millisecond in whole numbers, so that no rate prints "2.4999".
        const auto milliseconds = (frames * 1000 + sampleRate / 2) / juce::jmax (1, sampleRate);
        return juce::String (milliseconds / 1000) + "." + juce::String (milliseconds % 1000).paddedLeft ('0', 3);
    }

    juce::String describeLoopTimes (const SampleLoop& loop, int sampleRate)
    {
        const auto frames = juce::String (loop.start) + rangeDash + juce::String (loop.end);

        if (sampleRate <= 0)
            return "frames " + frames;

        return describeSeconds (loop.start, sampleRate) + rangeDash + describeSeconds (loop.end, sampleRate) + " s ("
               + frames + ")";
    }
} // namespace sorvane
