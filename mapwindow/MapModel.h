// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Sorvane Map shows of one folder's plan, without a window: the rectangles of the map, the
// rows of the table and the problems with the actions that settle them, from the mapping's lines
// and diagnostics alone, so that it is made again at once whenever an option changes.
#include "engine/FolderOutcome.h"
#include "mapping/SampleMap.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

namespace sorvane
{
    /** How a rectangle or a mark is coloured. */
    enum class MapState
    {
        fine,
        notice, ///< the line is written, without what a notice says
        problem ///< the folder gets no preset while it stands
    };

    /** One preset line as a rectangle over its keys and velocities. */
    struct MapRectangle
    {
        int line = 0; ///< its index in the lines
        int loKey = 0, hiKey = 0, loVel = 1, hiVel = 127, root = 0;
        int layer = 0; ///< its place among the layers stacked on its keys, from 0 (the softest)
        int take = 0; ///< its round-robin take, 0 for none
        StereoSide side = StereoSide::none;
        MapState state = MapState::fine;
        bool chosen = false; ///< its root was settled by the musician's choice
    };

    /** A line as the table shows it, in words. */
    struct MapRow
    {
        int line = 0;
        juce::String file, root, source, keys, velocities, layer, take, side, tuning, loop, heard;
    };

    /** What the window can do about a problem. */
    struct ProblemAction
    {
        juce::String label;
        juce::String fileName; ///< the sample a root choice is for
        std::optional<RootChoice> rootChoice; ///< set for a sample's root
        std::optional<MiddleC> middleC; ///< set for the folder's middle C
        std::optional<bool> checkPitch; ///< set for the folder's pitch check
        std::map<juce::String, SampleChoice> sampleChoices {}; ///< merged into each sample's own choice
        std::optional<MapMode> mode {}; ///< set for the folder's mode
    };

    /** A diagnostic as the problems list shows it, where the map shows it and what settles it. */
    struct MapProblem
    {
        Diagnostic diagnostic;
        juce::String words; ///< "file: what is wrong", or what is wrong with the folder
        std::optional<int> note; ///< the note it is shown at on the map, where it names one
        std::vector<ProblemAction> actions;
    };

    struct MapModel
    {
        std::vector<MapRectangle> rectangles; ///< one per line, in the lines' order
        std::vector<MapRow> rows; ///< one per line, in the lines' order
        std::vector<MapProblem> problems; ///< one per diagnostic, in their order
        int firstKey = 0, lastKey = 127; ///< the keys the view opens on: those in use, with some room
        bool hasProblems = false;
    };

    /** The model of a plan: its lines and diagnostics, as mapped with these options from these
        readings (which the settlings of problems take the samples' loudness from).
    */
    MapModel makeMapModel (const std::vector<MapLine>& lines,
                           const std::vector<Diagnostic>& diagnostics,
                           const MapOptions& options,
                           const std::vector<SampleReading>& readings = {});

    /** How the window names the options that the mapping's words point to: by its controls
        ("choose C5 under Middle C", "turning Pitch check off"), never by sorvane-batch's flags.
    */
    const OptionWords& getControlWords();

    /** The model of a folder's plan as the engine made it: its lines and diagnostics, and where the
        engine refuses the folder whatever its samples say (a listing cut short, a drive's top),
        that refusal as a problem of the folder's own.
    */
    MapModel makeMapModel (const FolderOutcome& plan,
                           const MapOptions& options,
                           const std::vector<SampleReading>& readings = {});

    /** The options with the action taken. */
    MapOptions applyAction (MapOptions options, const ProblemAction& action);

    /** Where a value came from, in a word: "name", "file", "audio". */
    juce::String describeSource (ValueSource source);

    /** How a middle C setting is named in the options: "C3", "C4", "C5". */
    juce::String getMiddleCName (MiddleC middleC);

    /** What the tooltip over a rectangle says: the file, its root and where it came from, its
        tuning, its loop, and what was heard.
    */
    juce::String describeLine (const MapLine& line, MiddleC middleC);
} // namespace sorvane
