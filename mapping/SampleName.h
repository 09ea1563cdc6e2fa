// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a sample's file name says: its note, and its place among its note's other samples.
#include "Diagnostic.h"
#include "NoteNames.h"
#include "SamplePlace.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    /** What a sample's file name says about its note, its velocity layer, its round-robin take and
    its side of a stereo pair.
*/
    struct NameReading
    {
        std::optional<int> note; ///< 0 to 127, when the name holds exactly one note
        bool noteIsNumber = false; ///< the note is a MIDI number, not a note name
        std::optional<Diagnostic> noteProblem; ///< why the name's note cannot be used, when it names one badly
        VelocityLayer layer;
        std::optional<Diagnostic> layerProblem; ///< where the name holds two different layers
        std::optional<RoundRobinTake> take {};
        StereoSide side = StereoSide::none;
        juce::String sideToken; ///< as written in the name
        juce::String pairName; ///< the name's tokens but its side's: what the two halves of a pair share
        std::optional<Diagnostic> takeProblem; ///< where the name holds two different takes, or both sides

        /** The name's one number of one to three digits up to 127, where it holds no other: the
            note where no note name gives one, a number beside the note otherwise (as numbered
            velocity layers or takes are, where the name does not say which).
        */
        std::optional<RoundRobinTake> number {};
    };

    /** Reads the note, the velocity layer, the round-robin take and the stereo side from a file
    name (its extension is ignored). A take is a token "rr" followed by one to three digits, and
    a side a token "L" or "R", in either case.

    A note is a token of its own, bounded by the ends of the name or by one of " _-.()[]," (the
    minus of a negative octave belongs to the note): a letter from A to G in either case, an
    optional sharp ("#" or U+266F) or flat ("b" or U+266D), and an octave: -2 to 9, or with
    middle C as C5, 0 to 10. Without a note name, a token of one to three digits from 0 to 127 is
    the note, if it is the only such number.
*/
    NameReading readSampleName (const juce::String& fileName, MiddleC middleC);
} // namespace sorvane
