// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Mapping samples onto keys and velocities by the notes they were recorded at, as melodic
// instruments need: each sample's root note comes from its name or from the file itself, and
// the keys between the roots are shared out among them.
#include "FileNote.h"
#include "NoteNames.h"

#include "preset/PresetDocument.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace sorvane
{
    /** Where each sample's root note comes from. */
    enum class MapMode
    {
        order, ///< consecutive keys in name order, as the window maps them
        names, ///< the note in the file name
        files, ///< the note in the file's own sampler chunk
        automatic, ///< the file's note, or else the name's
        pitch ///< the note the audio sounds
    };

    struct MapOptions
    {
        MapMode mode = MapMode::names;
        MiddleC middleC = MiddleC::c4;
        bool spread = true; ///< false puts every sample on its root key alone
        bool loops = true; ///< false leaves every file's loop out
        bool checkPitch = true; ///< false trusts the names and chunks without listening to the audio
    };

    /** Reads a sample file's root note, and may listen to its audio in the same read; the mapping is
    handed one so that it needs no audio code.
*/
    using FileNoteReader = std::function<FileNote (const juce::File&)>;

    /** A file that keeps its folder from getting a preset, and why. */
    struct MapProblem
    {
        juce::String fileName;
        juce::String reason;
    };

    /** A sample with its root note, the velocity layer, round-robin take and stereo side its name
    gives, and the tuning and loop its file gives.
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
    };

    /** The entries in document order (root, then softest layer first, then round-robin position,
    then left before right), or the problems that stand in their way, in file name order.
*/
    struct SampleMap
    {
        std::vector<SampleEntry> entries;
        std::vector<MapProblem> problems;
        std::vector<MapProblem> notices; ///< what was left out of a file that still has its place
        juce::String octaveHint; ///< where every root the audio refutes is off by the same octaves: what fits
        juce::StringArray skipped; ///< files left out as macOS companion files, in name order
    };

    /** True for the "._" companion files that macOS writes beside every file on FAT and exFAT
    drives: they carry a sample's name, but no audio.
*/
    bool isMacCompanionFile (const juce::String& fileName);

    /** Gives the placed samples their key and velocity ranges. Between two neighbouring roots each
    key goes to the nearer one (a key in the middle to the lower); the lowest root reaches down to
    0 and the highest up to 127. The layers at one root share its keys and split the velocities
    1 to 127 evenly, softest first.

    The takes at one root and layer are its round robins, in the order of their numbers. Where a
    folder has any, its notes all take L turns, L being the most takes of any root and layer: a
    root and layer with n takes fills the turns 1 to L with its takes over and over (turn p plays
    take (p - 1) mod n + 1), one line per turn. The two halves of a stereo pair are two lines on
    the same keys, panned left and right.

    Problems instead: two samples on one root, layer, take and side; a root where the layers, or a
    root and layer where the takes, or a take where the sides are named in different ways (or
    some not at all); a half of a stereo pair without its other half; more than 127 layers at one
    root.
*/
    SampleMap layOutSamples (std::vector<PlacedSample> samples, bool spread, MiddleC middleC);

    /** What was read of one listed sample: its file name (no folder part) and what its file says,
    with what its audio sounds where it was listened to. Nothing is read of a macOS companion
    file.
*/
    struct SampleReading
    {
        juce::String fileName;
        FileNote file;
    };

    /** Reads each listed sample once with readFileNote, leaving macOS companion files unread. The
    paths are full paths in code-point order, and the readings follow them.
*/
    std::vector<SampleReading> readSamples (const juce::StringArray& sortedPaths, const FileNoteReader& readFileNote);

    /** Reads every sample's root, layer, take and side as the mode says and lays them out, leaving
    out macOS companion files, from what was read of them alone: nothing is read here, so a map
    can be made again with other options from the same readings. A file that could not be opened
    is a problem, and its loop and tuning are taken in every mode (in the names mode, the tuning
    only where the file's root agrees with the name's).

    What each file sounds gives the pitch mode its roots and tunings, and in the other modes checks
    every root given by a name or a chunk (unless options.checkPitch is false): a sample whose clear
    pitch lies more than 70 cents from its root, and so is clearly another note, is a problem, and
    where every such sample is off by the same whole octaves, the map's octaveHint says so, with
    the middle-C setting that would fit the names. A sample not listened to has nothing to say.
*/
    SampleMap mapSamples (const std::vector<SampleReading>& readings, const MapOptions& options);
} // namespace sorvane
