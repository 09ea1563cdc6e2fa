// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SampleNames.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <string>
#include <vector>

namespace sorvane
{
    /** What one read of a folder found. */
    struct FolderContents
    {
        juce::StringArray samplePaths; ///< full paths, in code-point order
        std::vector<std::string>
            subFolderNames; ///< the folders inside, in code-point order, links left out; raw names, not always valid UTF-8
        juce::String readError; ///< the system's reason when the folder could not be opened or read to its end

        /** False when the folder was opened but a read failed part-way, so that what was found is
        not all it holds; such a listing must never become a preset.
    */
        bool readToEnd = true;
    };

    /** Lists the WAV and AIFF files (FLAC files too where formats says so) directly inside a folder
    (hidden ones included, sub-folders and their contents not) whose names an XML document can
    carry, as full paths sorted by code point; only the first maxFiles of that order when there
    are more; and, when asked, its sub-folders too, from the same single read of the directory. A
    folder that cannot be opened gives an empty list, and one that cannot be read to its end the
    names read before the failure; in both cases with the system's reason in readError.
*/
    FolderContents readFolderContents (const juce::File& folder,
                                       int maxFiles = std::numeric_limits<int>::max(),
                                       bool withSubFolders = false,
                                       SampleFormats formats = SampleFormats::wavAndAiff);
} // namespace sorvane
