// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A .h2drumkit archive (a tar file, gzipped) unpacked beside itself, safely: an entry whose path
// is absolute or climbs, a link or a device refuses the whole archive before anything is written.

#include <juce_core/juce_core.h>

namespace sorvane
{
    struct KitArchiveUnpacking
    {
        juce::File kitFolder; ///< the folder that holds (or would hold) its drumkit.xml
        int numFiles = 0;
        juce::String error; ///< empty where it was (or would be) unpacked
    };

    /** Checks the archive's every entry and then, unless checkOnly, writes its files through the
        safe writer into the archive's folder (into a folder named after it, where its drumkit.xml
        is at its top).
    */
    KitArchiveUnpacking unpackKitArchive (const juce::File& archive, bool checkOnly);

    /** The same for an archive held in memory (the fuzz target's), writing nothing. */
    KitArchiveUnpacking checkKitArchive (const void* bytes, size_t numBytes, const juce::File& folder);
} // namespace sorvane
