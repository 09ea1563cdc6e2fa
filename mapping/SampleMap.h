// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Mapping samples onto keys and velocities by the notes they were recorded at, as melodic
// instruments need: each sample's root note comes from its name or from the file itself, and
// the keys between the roots are shared out among them.
#include "Diagnostic.h"
#include "FileNote.h"
#include "KeyLayout.h"
#include "MapLine.h"
#include "MapOptions.h"
#include "SampleName.h"
#include "SampleReading.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace sorvane
{
    /** The lines in document order, and what the mapping has to say: the notices (what was left
    out of files that keep their place), the problems that stand in the lines' way, in file name
    order, the folder's octave shift where every refuted root is off by the same octaves, and the
    files skipped as macOS companion files; in that order.
*/
    struct SampleMap
    {
        std::vector<MapLine> lines;
        std::vector<Diagnostic> diagnostics;
        MiddleC middleC = MiddleC::c4; ///< how the names were read, and how notes are named in the words

        /** The files whose loudness, had it been measured, the map would have taken: to tell a
            note's numbered samples apart as layers or takes, or to place layers by it. A reader
            that measures these alone makes the map that measuring every file makes.
        */
        std::vector<juce::String> loudnessWanted;
    };

    /** True where any of the diagnostics keeps the folder from its preset. */
    bool hasProblems (const std::vector<Diagnostic>& diagnostics);

    /** Reads every sample's root, layer, take and side as the mode says and lays them out, leaving
    out macOS companion files, from what was read of them alone: nothing is read here, so a map
    can be made again with other options from the same readings. A file that could not be opened
    is a problem, and its loop and tuning are taken in every mode (in the names mode, the tuning
    only where the file's root agrees with the name's).

    What each file sounds gives the pitch mode its roots and tunings, and in the other modes checks
    every root given by a name or a chunk (unless options.checkPitch is false): a sample whose clear
    pitch lies more than 70 cents from its root, and so is clearly another note, is a problem, and
    where every such sample is off by the same whole octaves, an octave shift says so, with the
    middle-C setting that would fit the names. A sample not listened to has nothing to say; in the
    pitch mode, it is left out, as one not heard yet.

    With options.findMiddleC, the names are read with middle C as C4, C3 or C5, whichever the
    audio bears out (the first of them with no root refuted and one borne out at least), with a
    notice saying which; as C4 where no pitch tells, and as C4 with its problems where none fits.

    A root choice for a file overrides the mode for it: heard takes the note and tuning its audio
    sounds (a problem where it has no clear pitch); given takes its name's or file's note as the
    mode would and leaves the check out.
*/
    SampleMap mapSamples (const std::vector<SampleReading>& readings, const MapOptions& options);
} // namespace sorvane
