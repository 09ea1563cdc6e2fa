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
        loudnessAlone, ///< the start of the audio is measured for its loudness alone, in the same read
        loudness, ///< as loudnessAlone, and where its sound starts after silence, as drums are read
        yes, ///< the audio is heard too, in the same read: its pitch and its loudness, and the file's own loop measured
        withLoops ///< as yes, and a loop looked for in the sustain of a file without one
    };

    /** True where a reading made with had is all that a reading with wanted would give. */
    inline bool listensEnough (Listening had, Listening wanted) noexcept { return (int) had >= (int) wanted; }

    /** How far a file note was listened to: a file with a loop of its own (or one left out) needs
        no loop looked for, so it was heard as far as withLoops asks once it was heard at all.
    */
    inline Listening getListened (const FileNote& note) noexcept
    {
        if (! note.listened)
            return ! note.loudness.has_value() ? Listening::no
                   : note.startSought          ? Listening::loudness
                                               : Listening::loudnessAlone;

        const auto loopsDone = note.loops.searched || note.loop.has_value() || note.loopLeftOut.has_value()
                               || note.loopProblem.has_value();
        return loopsDone ? Listening::withLoops : Listening::yes;
    }

    /** What the file's chunks give, and where asked its pitch and its loops (or its loudness
        alone). Only the headers and chunks are read unless it listens, and then only bounded
        windows of the audio (its start, the stretch around its loop, and where a loop is looked
        for, its first half minute), so the time taken does not grow with the file. A file that
        cannot be opened says why, in the system's words.
    */
    FileNote readSampleFile (const juce::File& file, Listening listening);

    /** True where what was read of a file holds all that the listening asks for: its audio heard
        where it could be, and a loop looked for where it has none and one is asked for.
    */
    bool isHeardAsAsked (const FileNote& note, Listening listening);

    /** The same for a file's bytes given as a stream. */
    FileNote readSampleFile (std::unique_ptr<juce::InputStream> stream, Listening listening);
} // namespace sorvane
