// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sharing the keys and velocities out among samples whose roots are known.
#include "Diagnostic.h"
#include "MapLine.h"
#include "NoteNames.h"
#include "SamplePlace.h"

#include "analysis/SamplePitch.h"
#include "preset/PresetDocument.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** A sample with its root note, the velocity layer, round-robin take and stereo side its name
    gives, and the tuning and loop its file gives; with where they came from.
*/
    struct PlacedSample
    {
        juce::String fileName;
        int rootNote = 0;
        VelocityLayer layer;
        std::optional<RoundRobinTake> take {};
        StereoSide side = StereoSide::none;
        int tuningCents = 0;
        std::optional<SampleLoop> loop {};
        bool loopOff = false; ///< the file's loop, left out, is to stay off
        juce::int64 loopCrossfade = 0; ///< with a loop, the frames of its crossfade
        ValueSource loopSource = ValueSource::file; ///< with a loop, the file's own or one found in its audio

        ValueSource rootSource = ValueSource::none;
        ValueSource tuningSource = ValueSource::none;
        bool listened = false;
        std::optional<SamplePitch> heard {};
        std::optional<double> loudnessDecibels {}; ///< where it was measured
    };

    /** The lines in document order (root, then softest layer first, then round-robin position,
    then left before right), and the samples that could not be given one, in file name order.
*/
    struct KeyLayout
    {
        std::vector<MapLine> lines;
        std::vector<Diagnostic> problems;
        std::vector<juce::String> loudnessWanted; ///< files whose loudness, not measured, would place their layers
    };

    /** Gives the placed samples their key and velocity ranges. Between two neighbouring roots each
    key goes to the nearer one (a key in the middle to the lower); the lowest root reaches down to
    0 and the highest up to 127. The layers at one root share its keys and split the velocities
    1 to 127 evenly, softest first.

    The takes at one root and layer are its round robins, in the order of their numbers: a root
    and layer with n takes (n > 1) has a line per take, at positions 1 to n of a cycle n long, so
    that every note cycles through exactly its own takes. The two halves of a stereo pair are two
    lines on the same keys, panned left and right.

    Problems instead: two samples on one root, layer, take and side; a root where the layers, or a
    root and layer where the takes, or a take where the sides are named in different ways (or
    some not at all); a half of a stereo pair without its other half; more than 127 layers at one
    root.
*/
    KeyLayout layOutSamples (std::vector<PlacedSample> samples, bool spread, bool velocitiesByLoudness = false);

    /** Puts diagnostics in file name order, those of one file in the order they came. */
    void sortByFileName (std::vector<Diagnostic>& diagnostics);
} // namespace sorvane
