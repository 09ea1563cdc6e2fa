// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    /** Which octave number middle C (MIDI note 60) carries in note names: C4 in scientific pitch
    notation, C3 as Decent Sampler and several DAWs count, C5 as some DAWs and older samplers do.
*/
    enum class MiddleC
    {
        c3,
        c4,
        c5
    };

    /** A velocity layer named in a file name: "v2" or "vel2" (a number), or a dynamic marking from
    "ppp" to "fff". Softer layers have lower ranks; numbers and markings are not comparable.
*/
    struct VelocityLayer
    {
        enum class Kind
        {
            none,
            number,
            marking
        };

        Kind kind = Kind::none;
        int rank = 0; ///< the number, or the marking's place from ppp (0) to fff (7)
        juce::String token; ///< as written in the name

        bool isSameLayerAs (const VelocityLayer& other) const noexcept
        {
            return kind == other.kind && rank == other.rank;
        }
    };

    /** A round-robin take named in a file name: "rr1", "RR02". */
    struct RoundRobinTake
    {
        int number = 0;
        juce::String token; ///< as written in the name
    };

    /** The half of a stereo pair that a file name marks with a token "L" or "R". */
    enum class StereoSide
    {
        none,
        left,
        right
    };

    /** What a sample's file name says about its note, its velocity layer, its round-robin take and
    its side of a stereo pair.
*/
    struct NameReading
    {
        std::optional<int> note; ///< 0 to 127, when the name holds exactly one note
        juce::String noteProblem; ///< why the name's note cannot be used, when it names one badly
        VelocityLayer layer;
        juce::String layerProblem; ///< set when the name holds two different layers
        std::optional<RoundRobinTake> take {};
        StereoSide side = StereoSide::none;
        juce::String sideToken; ///< as written in the name
        juce::String takeProblem; ///< set when the name holds two different takes, or both sides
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

    /** The note a note name gives ("C#4"), or nothing if the text is not a note name; the result may
    lie outside 0 to 127.
*/
    std::optional<int> parseNoteName (const juce::String& token, MiddleC middleC);

    /** How many octaves lie below the one that names number 0: 2 with middle C as C3, 1 as C4, 0 as C5. */
    int getOctaveOffset (MiddleC middleC) noexcept;

    /** A note's name with sharps, such as "C#4" or "C-1". */
    juce::String getNoteName (int note, MiddleC middleC);
} // namespace sorvane
