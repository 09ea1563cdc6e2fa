// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The walk over a tree of folders, each read once.
#include "files/SampleListing.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sorvane
{
    /** One folder a walk found: where it is (or its raw name, where that is not valid UTF-8) and
        what one read of it found.
    */
    struct FolderVisit
    {
        juce::File folder;
        /// A folder below whose name is not valid UTF-8, its path shown with the bytes escaped; empty
        /// otherwise.
        juce::String unusableName;
        FolderContents contents;
    };

    /** The folder and, where recursive, every folder at any depth below it, each one's sub-folders
        in order after it, each read once (listing at most maxSamples samples, of the formats
        given: the mapped modes take FLAC too). Symbolic links below the top are left alone, so
        the walk ends even where links make loops.
    */
    std::vector<FolderVisit> walkFolders (const juce::File& top,
                                          int maxSamples,
                                          bool recursive,
                                          SampleFormats formats = SampleFormats::wavAndAiff);
} // namespace sorvane
