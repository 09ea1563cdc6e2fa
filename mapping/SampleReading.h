// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What was read of a folder's samples, one reading per listed file, as the mapping is handed it.
#include "FileNote.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace sorvane
{
    /** Reads a sample file's root note, and may listen to its audio in the same read; the mapping is
    handed one so that it needs no audio code.
*/
    using FileNoteReader = std::function<FileNote (const juce::File&)>;

    /** True for the "._" companion files that macOS writes beside every file on FAT and exFAT
    drives: they carry a sample's name, but no audio.
*/
    bool isMacCompanionFile (const juce::String& fileName);

    /** What was read of one listed sample: its file name (no folder part) and what its file says,
    with what its audio sounds where it was listened to. Nothing is read of a macOS companion
    file.
*/
    struct SampleReading
    {
        juce::String fileName;
        FileNote file;
    };

    /** Reads each listed sample once with readFileNote, leaving macOS companion files unread. The
    paths are full paths in code-point order, and the readings follow them.
*/
    std::vector<SampleReading> readSamples (const juce::StringArray& sortedPaths, const FileNoteReader& readFileNote);
} // namespace sorvane
