// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a sample file's chunks give the mapping: its root note, or why there is none, its tuning
// and its loop, taken from the file's facts without reading anything.
#include "Diagnostic.h"

#include "analysis/LoopFinder.h"
#include "analysis/SampleLoudness.h"
#include "analysis/SamplePitch.h"
#include "preset/PresetDocument.h"
#include "samplefile/SampleFileFacts.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    /** What listening made of a file's loops: its own loop's seam, and a mend where that seam is
        not clean; and, where the reader was asked to look for one, a loop found in a file without
        a loop of its own, or why there is none.
    */
    struct LoopHearing
    {
        std::optional<SeamMeasure> seam; ///< the file's own loop's, where measured
        std::optional<LoopMend> mend; ///< where that seam is not clean
        bool searched = false; ///< true where the reader was asked to look for a loop
        std::optional<LoopSearch> search; ///< where it looked: the file has no loop of its own
    };

    /** What a sample file's own chunks say: its root note (or why there is none), the tuning that
    the chunk giving the note carries, and its sustain loop.
*/
    struct FileNote
    {
        std::optional<int> note; ///< 0 to 127
        bool opened = false; ///< false if the file could not be read as WAV, AIFF or FLAC at all
        std::optional<Diagnostic>
            problem; ///< why no note could be taken, when there is none (disagreeingRoots: the smpl and inst chunks give two)

        int tuningCents =
            0; ///< the correction in cents from the chunk that gave the note, as from the note nearest the pitch it says

        /** True where the file's chunks give two roots, so that no name may stand for them. */
        bool hasDisagreeingRoots() const noexcept
        {
            return problem.has_value() && problem->kind == Diagnostic::Kind::disagreeingRoots;
        }

        std::optional<Diagnostic> audioProblem; ///< where the file is cut off inside its audio, and how much is there
        juce::int64 numFrames = 0; ///< the audio's length, as the reader gives it
        int sampleRate = 0; ///< the audio's frames a second, as its format gives it
        std::optional<SampleLoop> loop; ///< the first forward loop, inside the audio
        std::optional<Diagnostic> loopLeftOut; ///< why a loop of the file was left out, when one was (a notice)
        std::optional<Diagnostic> loopProblem; ///< why the file's loop cannot be played, when it cannot
        std::optional<Diagnostic>
            brokenAfterAudio; ///< a chunk broken after the whole audio, which is read all the same (a notice)

        bool listened = false; ///< true where the reader also listened to the audio, in the same read
        std::optional<SamplePitch> pitch; ///< what it heard, where it listened: nothing for no clear pitch
        bool silent = false; ///< where it listened: nothing to hear at all
        std::optional<SampleLoudness> loudness; ///< where it listened: how loud the start heard is
        LoopHearing loops; ///< where it listened: what it made of the loops
        std::optional<juce::int64>
            soundStart; ///< where it listened: the frame to play from, where the sound starts after some silence
        bool startSought = false; ///< where it listened: whether it was looked for where its sound starts
    };

    /** The root note a WAV file's smpl chunk (MIDI unity note, or the note above where its pitch
    fraction is more than half a semitone) or inst chunk (unshifted note) (a FLAC file's too, kept
    in its "riff" blocks), or an AIFF file's INST chunk (base note) gives, with the tuning of the
    chunk that gives it and the
    file's first forward loop; or why the file gives none, or cannot be read at all.
*/
    FileNote takeFileNote (const sorvane::SampleFileFacts& facts);
} // namespace sorvane
