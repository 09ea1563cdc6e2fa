// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a folder's listed samples were when their reading began, so that a plan made from them is
// never written once a file has come, gone or changed: the preset would name a file that is not
// there, or hold what a file no longer says.
#include "files/SampleListing.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sorvane
{
    /** Each listed sample's size and modification time, in the listing's order. */
    struct ListingStamp
    {
        struct Sample
        {
            juce::String path;
            juce::int64 size = 0;
            juce::Time modified;

            bool operator== (const Sample& other) const noexcept
            {
                return path == other.path && size == other.size && modified == other.modified;
            }
        };

        std::vector<Sample> samples;

        bool operator== (const ListingStamp& other) const noexcept { return samples == other.samples; }
        bool operator!= (const ListingStamp& other) const noexcept { return ! (*this == other); }
    };

    /** The listed samples as they are now. */
    ListingStamp stampListing (const FolderContents& contents);

} // namespace sorvane
