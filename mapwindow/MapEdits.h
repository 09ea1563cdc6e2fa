// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an edit on the map does to a folder's options, without a window: a musician's choices for
// some of its samples set, a sample left out or put back, and a field of the inspector read from
// its text, refused with a word where the text says no value it can take. Every edit gives new
// options, so that the history of a folder is a list of them.
#include "mapping/MapLine.h"
#include "mapping/MapOptions.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace sorvane
{
    /** Whether two options map a folder alike: every setting and every choice the same. */
    bool haveSameOptions (const MapOptions& a, const MapOptions& b);

    /** The options with change made to the choice of each file, and a choice left empty dropped, so
        that a value set back to the mapping's own is no choice at all.
    */
    MapOptions editChoices (MapOptions options,
                            const juce::StringArray& files,
                            const std::function<void (SampleChoice&)>& change);

    /** A change of the folder's options as the window's controls name it, for undo to say: "Map by
        pitch", "Middle C as C3", "Loops off".
    */
    juce::String describeOptionsChange (const MapOptions& before, const MapOptions& after);

    /** The files left out of the preset, or put back. */
    MapOptions leaveOut (MapOptions options, const juce::StringArray& files);
    MapOptions putBack (MapOptions options, const juce::StringArray& files);

    /** Whether the options leave the file out. */
    bool isLeftOut (const MapOptions& options, const juce::String& file);

    /** The inspector's fields. */
    enum class ChoiceField
    {
        root,
        keys,
        velocities,
        tuning,
        volume,
        pan,
        start,
        loopStart,
        loopEnd
    };

    /** What a field's text is read against: how the window names notes and the sample's audio. */
    struct FieldContext
    {
        MiddleC middleC = MiddleC::c4;
        double sampleRate = 0; ///< 0 where not known yet: seconds are refused, frames taken
        juce::int64 numFrames = 0; ///< 0 where not known yet
    };

    /** The field's text read into the choice, or the word that says why it was refused (and the
        choice left as it was).
    */
    std::optional<juce::String> applyField (SampleChoice& choice,
                                            const MapLine& line,
                                            ChoiceField field,
                                            const juce::String& text,
                                            const FieldContext& context);

    /** The field as the inspector shows it for a line as planned: "C4", "C3 to B3", "1 to 127", "+6 cents", "-3.0 dB", "L20", "0.500 s".
    */
    juce::String describeField (const MapLine& line, ChoiceField field, const FieldContext& context);

    /** A position in frames as the inspector shows it: seconds where the rate is known. */
    juce::String describeFrames (juce::int64 frames, double sampleRate);
} // namespace sorvane
