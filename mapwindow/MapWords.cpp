// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapWords.h"

#include <algorithm>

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

    juce::String findCommonName (const juce::StringArray& names)
    {
        if (names.isEmpty())
            return {};

        auto common = names[0];

        for (auto& name : names)
        {
            int same = 0;
            auto a = common.getCharPointer(), b = name.getCharPointer();

            // Letter by letter, ignoring case as a musician reads "piano" and "Piano".
            while (! a.isEmpty() && ! b.isEmpty()
                   && juce::CharacterFunctions::toLowerCase (*a) == juce::CharacterFunctions::toLowerCase (*b))
            {
                ++a;
                ++b;
                ++same;
            }

            common = common.substring (0, same);
        }

        // A word the names part in is not shared ("Piano Soft" and "Piano Sustain" share "Piano"),
        // nor the numbers they part on ("Piano 1" and "Piano 2").
        const auto partsInAWord = [&common] (const juce::String& name)
        {
            return common.isNotEmpty() && name.length() > common.length()
                   && juce::CharacterFunctions::isLetter (common.getLastCharacter())
                   && juce::CharacterFunctions::isLetter (name[common.length()]);
        };

        if (std::any_of (names.begin(), names.end(), partsInAWord))
            while (common.isNotEmpty() && juce::CharacterFunctions::isLetter (common.getLastCharacter()))
                common = common.dropLastCharacters (1);

        if (names.size() > 1)
            common = common.trimCharactersAtEnd ("0123456789");

        common = common.trimCharactersAtEnd (" -_.,(#").trim();
        return common.length() >= 2 ? common : juce::String();
    }
} // namespace sorvane
