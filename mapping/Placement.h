// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the note and the drum maps share as they go through a folder's readings: the files left
// out, the problems and notices of each file, and the map made once the samples are placed.
// The mapping's own; nothing outside it includes this.
#include "KeyLayout.h"
#include "SampleMap.h"

#include <vector>

namespace sorvane
{
    /** The samples a map has placed so far, and what it has to say about their files. */
    struct Placement
    {
        std::vector<PlacedSample> samples;
        std::vector<Diagnostic> problems, notices, skipped;
        std::vector<juce::String> loudnessWanted; ///< files whose loudness, not measured, would tell what they are

        /** True for a macOS companion file, which is left out, and said so. */
        bool skipsCompanionFile (const juce::String& fileName);

        void addProblem (Diagnostic problem, const juce::String& fileName);

        /** Where the name holds two layers or two takes. */
        void addNameProblems (const NameReading& name, const juce::String& fileName);

        /** Where the file's loop cannot be played, unless loops are left out. */
        void addLoopProblem (const FileNote& file, const juce::String& fileName, bool loops);

        /** Why the file's loop was left out, unless loops are left out anyway. */
        void addLoopNotice (const FileNote& file, const juce::String& fileName, bool loops);

        /** Where the file's audio is read past a chunk broken after it. */
        void addBrokenChunkNotice (const FileNote& file, const juce::String& fileName);

        /** Gives the samples their keys and velocities (see layOutSamples). */
        KeyLayout layOut (bool spread, bool velocitiesByLoudness);

        /** The map of the lines laid out, its diagnostics in the order a map gives them: the
            notices, the problems of the files and of the layout in file name order, what is said
            of the folder, and the files left out.
        */
        SampleMap makeMap (KeyLayout layout, const std::vector<Diagnostic>& aboutFolder, MiddleC middleC);
    };
} // namespace sorvane
