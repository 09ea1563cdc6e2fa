// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place that opens a sample file: its facts read once, what the mapping takes from them,
// and its audio handed to the pitch detection from the same open file where it is listened to.
#include "mapping/FileNote.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace sorvane
{
    enum class Listening
    {
        no,
        yes ///< the audio is heard too, in the same read
    };

    /** What the file's chunks give, and where asked its pitch. Only the headers and chunks are
        read unless it listens, and then only a bounded window of the audio, so the time taken does
        not grow with the file. A file that cannot be opened says why, in the system's words.
    */
    FileNote readSampleFile (const juce::File& file, Listening listening);

    /** The same for a file's bytes given as a stream. */
    FileNote readSampleFile (std::unique_ptr<juce::InputStream> stream, Listening listening);
} // namespace sorvane
