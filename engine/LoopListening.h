// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Listening to a sample's loops where its audio is read: the stretch around the file's own loop
// measured (and mended where its seam is not clean), and where asked, the first half minute of a
// file without a loop searched for one. Part of the reading, off the message thread.
#include "mapping/FileNote.h"

#include <juce_core/juce_core.h>

namespace juce
{
    class AudioFormatReader;
}

namespace sorvane
{
    /** How much of a file the search for a loop reads from its start, whatever its length. */
    constexpr double maxLoopSearchSeconds = 30.0;

    /** What the reader's audio makes of the file's loops: the loop the file gives measured (a
        loop longer than a minute, or than some 32 MB of samples, is left unmeasured), and where
        search is true and the file gives none, a loop looked for in no more than that.
    */
    LoopHearing hearLoops (juce::AudioFormatReader& reader, const FileNote& file, bool search);
} // namespace sorvane
