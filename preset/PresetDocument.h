// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** A sustain loop: the first and the last frame it plays, both included, as Decent Sampler counts. */
    struct SampleLoop
    {
        juce::int64 start = 0, end = 0;

        bool operator== (const SampleLoop& other) const noexcept { return start == other.start && end == other.end; }
    };

    /** One sample of the preset: its file name (no folder part), the note at which it sounds at its
    own pitch, and the keys and velocities it plays on; and, for a mapped instrument, how it is
    tuned, looped, taken in turn and panned, each left out of its line where it does not apply.
*/
    struct SampleEntry
    {
        juce::String fileName;
        int rootNote = 0;
        int loNote = 0, hiNote = 0;
        int loVel = 1, hiVel = 127;
        int tuningCents = 0; ///< the correction that brings the sample in tune; 0 for none
        std::optional<SampleLoop> loop {};
        bool loopOff = false; ///< without a loop, the file carries one that is to stay off
        juce::int64 loopCrossfade = 0; ///< with a loop, the frames of an equal-power crossfade into its end; 0 for none
        int seqPosition = 0; ///< its place among a note's round robins, from 1; 0 for none
        int seqLength =
            0; ///< how many takes its note cycles through, which is the group it goes in; 0 for one group of all

        int pan = 0; ///< -100 for a left half, 100 for a right half, 0 for none
        std::optional<double> volumeDecibels {}; ///< its level as chosen, in dB; none for as recorded
        std::optional<juce::int64> start {}; ///< the first frame it plays, as chosen; none for the first
        juce::String tags {}; ///< the tags a sample silences others by, as Decent Sampler's tags; none for none
        juce::String silencedByTags {}; ///< the tags that silence it at once; none for none

        /** A sample on one key only, at every velocity: how the window maps samples. */
        static SampleEntry onKey (const juce::String& fileName, int note)
        {
            return { fileName, note, note, note, 1, 127 };
        }
    };

    /** The text of a finished preset document and the number of sample entries in it. */
    struct PresetDocument
    {
        juce::String text;
        int numEntries = 0;
    };

    /** Returns name, "= \"", the escaped value and "\" " (the trailing space is part of the format). */
    juce::String makeAttribute (const juce::String& name, const juce::String& value);

    /** Returns "<tag " followed by the attribute texts joined by two spaces, then either the content
    between ">\n   " and "\n</tag>" or, for empty content, "/>"; always followed by a line feed.
    The content is inserted as it is.
*/
    juce::String
        makeElement (const juce::String& tag, const juce::StringArray& attributes, const juce::String& content);

    /** A tuning in cents as Decent Sampler's tuning attribute takes it: semitones with two decimals,
    such as "-0.20" or "1.05".
*/
    juce::String formatTuning (int cents);

    /** A level in dB as Decent Sampler's volume attribute takes it: to a tenth, with "dB" after it,
    such as "-3.5dB" or "2.0dB".
*/
    juce::String formatVolume (double decibels);

    /** One <sample .../> line, without a line feed: the six attributes every line has, then tuning,
    volume, start, loopStart, loopEnd, loopEnabled, loopCrossfade, loopCrossfadeMode, seqPosition,
    pan, tags and silencedByTags (with silencingMode fast) where they apply.
*/
    juce::String makeSampleLine (const SampleEntry& entry);

    /** Puts the sorted files on consecutive notes from startNote upwards, each entry taking the name
    part of its path (a bare file name is its own name part). Files that would need a note above
    127 are left out; a start note above 127 gives no entries.
*/
    std::vector<SampleEntry> assignNotes (const juce::StringArray& sortedPaths, int startNote);

    /** Builds the whole preset document from the entries and the template text. The group element
    takes the place of the template's first "</groups>" and is followed by it; a template without
    one is used unchanged. Where the entries take turns (seqPosition), the group plays them as
    round robins as many as the highest position; where they say how many takes their notes
    cycle through (seqLength), they go in one group per such number, in its order, each cycling
    through as many, and the entries without turns in a group of their own before them.
*/
    PresetDocument buildPresetDocument (const std::vector<SampleEntry>& entries, const juce::String& templateText);

    /** assignNotes followed by buildPresetDocument. */
    PresetDocument
        buildPresetDocument (const juce::StringArray& sortedPaths, int startNote, const juce::String& templateText);
} // namespace sorvane
