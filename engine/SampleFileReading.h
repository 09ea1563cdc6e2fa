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
        loudness, ///< the start of the audio is measured for its loudness alone, in the same read
        yes ///< the audio is heard too, in the same read: its pitch and its loudness
    };

    /** True where a reading made with had is all that a reading with wanted would give. */
    inline bool listensEnough (Listening had, Listening wanted) noexcept { return (int) had >= (int) wanted; }

    /** How far a file note was listened to. */
    inline Listening getListened (const FileNote& note) noexcept
    {
        return note.listened ? Listening::yes : note.loudness.has_value() ? Listening::loudness : Listening::no;
    }

    /** What the file's chunks give, and where asked its pitch (or its loudness alone). Only the headers and chunks are
        read unless it listens, and then only a bounded window of the audio, so the time taken does
        not grow with the file. A file that cannot be opened says why, in the system's words.
    */
    FileNote readSampleFile (const juce::File& file, Listening listening);

    /** The same for a file's bytes given as a stream. */
    FileNote readSampleFile (std::unique_ptr<juce::InputStream> stream, Listening listening);
} // namespace sorvane
