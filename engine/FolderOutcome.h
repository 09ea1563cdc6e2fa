// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What making one folder's preset came to: the one result that the window and sorvane-batch
// read, each showing it in its own way.
#include "mapping/Diagnostic.h"
#include "mapping/MapLine.h"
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
            noAudioFiles, ///< the folder holds nothing to put in a preset, so nothing was written
            openFailed, ///< the folder could not be opened (failureReason says why), so nothing was written
            readFailed, ///< the folder could not be read to its end, so nothing was written
            noFolderName, ///< the folder is the top of a volume, which has no name for a preset, so nothing was written
            problems, ///< files keep a mapped folder from its preset (the diagnostics say which and why), so nothing was written
            writeFailed, ///< the preset file could not be replaced and keeps what it had, or holds the new document that could not be made to last (its folder's sync failed)
            keptExisting, ///< a preset was there already and was to be kept, so it was left as it is and nothing was written
            backupFailed ///< the preset there could not be kept as its backup, so it was left as it is and nothing else was written
        };

        Kind kind = Kind::noAudioFiles;
        juce::File presetFile;

        /** Where the preset that was there is kept, with Replacing::backUp: written (or planned)
            before the new preset, or the backup that failed; none where no preset was there.
        */
        juce::File backupFile;

        std::vector<MapLine> lines; ///< the plan, in document order, with where each value came from
        int numEntries = 0; ///< the entries in the document written or planned

        /** What a mapped folder's samples have to say, in the order sorvane-batch prints them: the
            notices, the problems that keep the folder from its preset, the octave shift, and the
            files skipped.
        */
        std::vector<Diagnostic> diagnostics;
        MiddleC middleC = MiddleC::c4; ///< how a mapped folder's names were read, and how its notes are named

        /** The system's reason where the folder could not be opened or read to its end, or the
            preset could not be written, such as "Permission denied"; empty otherwise. The front
            ends word the rest themselves.
        */
        juce::String failureReason;
    };
} // namespace sorvane
