// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What making one folder's preset came to: the one result that the window and sorvane-batch
// read, each showing it in its own way.
#include "mapping/SampleMap.h"
#include "preset/PresetDocument.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sorvane
{
    struct FolderOutcome
    {
        enum class Kind
        {
            written, ///< the preset file holds the new document
            planned, ///< only a plan was asked for, and the preset could be written as planned
            noAudioFiles, ///< nothing to put in a preset, so nothing was written; failureReason says why where the folder could not be opened
            readFailed, ///< the folder could not be read to its end, so nothing was written
            noFolderName, ///< the folder is the top of a volume, which has no name for a preset, so nothing was written
            problems, ///< files keep a mapped folder from its preset (problems says which and why), so nothing was written
            writeFailed ///< the preset file could not be replaced and keeps what it had, or holds the new document that could not be made to last (its folder's sync failed)
        };

        Kind kind = Kind::noAudioFiles;
        juce::File presetFile;

        std::vector<SampleEntry> entries; ///< the plan, in document order
        int numEntries = 0; ///< the entries in the document written or planned

        std::vector<MapProblem> problems; ///< files that keep a mapped folder from its preset
        std::vector<MapProblem> notices; ///< what a mapped folder leaves out of files that keep their place
        juce::String octaveHint; ///< what fits a mapped folder whose refuted roots are all off by octaves
        juce::StringArray skipped; ///< files a mapped folder leaves out (macOS companion files)

        /** The system's reason where the folder could not be opened or read to its end, or the
            preset could not be written, such as "Permission denied"; why a volume's top has no
            preset; empty otherwise.
        */
        juce::String failureReason;
    };
} // namespace sorvane
