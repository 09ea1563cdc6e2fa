// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Making one library, as every front end makes it: its folders' common parent, its information
// checked, a library there already kept or backed up as asked, and its entries written through
// the safe writer; the one outcome that sorvane-batch and Sorvane Map read.
#include "LibraryPackage.h"

#include "engine/FolderJob.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** What a library is to be. */
    struct LibraryJob
    {
        juce::File libraryFile;
        LibraryInfo info;
        std::vector<LibraryFolder> folders; ///< the presets to pack, each with the samples its lines name
        std::vector<juce::File> parentOf; ///< the folders whose common parent the library keeps its paths from
        WritingPolicy policy { Writing::write };
    };

    struct LibraryOutcome
    {
        enum class Kind
        {
            written, ///< the library file holds the entries
            planned, ///< only a plan was asked for, and the library could be written as planned
            keptExisting, ///< a library was there and was to be kept, so nothing was written
            noPresets, ///< no folder has a preset to pack, so nothing was written
            differentVolumes, ///< the folders have no folder in common, so nothing was written
            refusedInfo, ///< the version or the cover cannot go into a library (refusal says why)
            lookUpFailed, ///< the system cannot say whether a library is there, so nothing was written
            backupFailed, ///< the library there could not be kept as its backup, and is left as it is
            writeFailed ///< the library could not be written, and the file keeps what it had
        };

        Kind kind = Kind::noPresets;
        juce::File libraryFile;
        juce::File backupFile; ///< where the library there was (or would be) backed up; none otherwise
        std::vector<LibraryEntry> entries; ///< what it holds, or would hold, in its order
        int numPresets = 0;
        juce::String failureReason; ///< the system's words, where a look-up, backup or write failed
        std::optional<LibraryInfoRefusal> refusal; ///< why the information is refused
    };

    /** Makes the library as the request's policy says: a library to be kept is kept whatever its
        folders came to; one without presets, or whose folders are on different volumes, or whose
        information is refused, is not written; a backup is made first where asked.
    */
    LibraryOutcome makeLibrary (const LibraryJob& job);
} // namespace sorvane
