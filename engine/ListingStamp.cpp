// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListingStamp.h"

namespace sorvane
{
    // Looks up each listed file's size and modification time on disk at the moment of the call, so
    // two stamps compare equal only where nothing differs.
    ListingStamp stampListing (const FolderContents& contents)
    {
        ListingStamp stamp;
        stamp.samples.reserve ((size_t) contents.samplePaths.size());

        for (auto& path : contents.samplePaths)
        {
            const juce::File file (path);
            stamp.samples.push_back ({ path, file.getSize(), file.getLastModificationTime() });
        }

        return stamp;
    }
} // namespace sorvane
