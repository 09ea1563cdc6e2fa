// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleListing.h"

#include "FirstNames.h"
#include "native/SampleListingNative.h"

#include <algorithm>

namespace sorvane
{
    FolderContents
        readFolderContents (const juce::File& folder, int maxFiles, bool withSubFolders, SampleFormats formats)
    {
        FolderContents contents;
        FirstNames firstNames ((size_t) std::max (0, maxFiles));
        listSampleNames (folder, firstNames, contents, withSubFolders ? &contents.subFolderNames : nullptr, formats);
        std::sort (contents.subFolderNames.begin(), contents.subFolderNames.end());
        contents.samplePaths = toPathsInFolder (folder, firstNames.takeSorted());
        return contents;
    }
} // namespace sorvane
