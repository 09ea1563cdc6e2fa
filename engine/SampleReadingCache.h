// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What was read and heard of sample files, kept so that a file not changed since is never read
// again: a front end that maps a folder again with other options asks here first.
#include "SampleFileReading.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <optional>

namespace sorvane
{
    /** Readings by path, each with the size and modification time the file had when it was read.
        Safe to use from several threads at once.
    */
    class SampleReadingCache
    {
    public:
        /** What was read of the file, if it has the same size and modification time as then and was
            heard where listening asks for it.
        */
        std::optional<FileNote> find (const juce::File& file, Listening listening) const;

        /** Keeps what was read of the file, with the size and time it has now. */
        void store (const juce::File& file, const FileNote& note);

        /** Reads the file unless it is kept, and keeps what was read. */
        FileNote read (const juce::File& file, Listening listening);

    private:
        struct Kept
        {
            juce::int64 size = 0;
            juce::Time modified;
            FileNote note;
        };

        mutable std::mutex lock;
        std::map<juce::String, Kept> kept;
    };
} // namespace sorvane
