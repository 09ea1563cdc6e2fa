// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a drum sample's file name says: which drum of a kit it is, by the words and
// abbreviations kits are named with, and which take of it.
#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    /** The drum a file name names, as the General MIDI percussion map has it. */
    struct DrumName
    {
        /** The General MIDI key of the drum the words name (35 to 81), or nothing for words not
            known; a tom's key depends on the kit's other toms, so a tom has none here.
        */
        std::optional<int> key;
        std::optional<int> secondKey; ///< where a second such drum of the kit goes (a second crash: 57)
        /** How loosely the words name the key's drum: 0 by its own words, 1 by a neighbour's or by
            default (a half-open hat on the open hat's key, a rim shot on the side stick's, a hat
            that says neither open nor closed on the closed one's); where drums claim one key,
            the closest takes it.
        */
        int looseness = 0;
        bool isTom = false;
        double tomHeight = 0; ///< a tom's place from the lowest: floor 0, low 1, mid 2, high 3; tom n at 10 - n
        /** A drum or percussion of a kit that General MIDI has no key for (a dunun, a cajon) or
            a kit's hit named as such ("perc", "beats"): it goes on a free key.
        */
        bool isOtherPercussion = false;
        juce::String identity; ///< the words that tell this drum from the kit's others, in lower case

        /** Whether the words name a drum or percussion of a kit, with a key or without. */
        bool namesADrum() const noexcept { return key.has_value() || isTom || isOtherPercussion; }
        std::optional<int> take; ///< the number that tells its takes apart (bd_01, bd_02)
        juce::String takeToken; ///< as written
    };

    /** Reads a drum from a file name (its extension ignored): its words are split at the same
        marks as note names, and also where a lower-case letter meets an upper-case one or a letter
        meets a digit ("HiHatClosed", "Tom1"). Loudness words, dynamic markings, velocity layers,
        round-robin takes and sides are left to the name's other reading. A single digit right
        after a tom, crash or ride is which one it is; the last other number tells takes apart.
    */
    DrumName readDrumName (const juce::String& fileName);
} // namespace sorvane
