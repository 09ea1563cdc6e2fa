// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the files an import read were when it read them, so that a source changed on disk since is
// read again rather than shown, or written, as it was: a plan is made from the source's own files,
// never from the samples a Create would write.
#include "ImportJob.h"

#include "engine/ListingStamp.h"

namespace sorvane
{
    /** The source itself as it is now (a kit's drumkit.xml), before it is read. */
    ListingStamp stampSource (const juce::File& source);

    /** Adds what the reading read besides the source: an SFZ file's includes, and the samples a kit
        or an SFZ file names (a SoundFont's and an archive's are what their Create writes).
    */
    void addReadFiles (ListingStamp& stamp, const juce::File& source, const std::vector<ImportOutcome>& outcomes);
} // namespace sorvane
