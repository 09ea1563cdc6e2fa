// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNote.h"

#include <optional>

namespace sorvane
{
    using sorvane::SampleFileFacts;

    namespace
    {
        // Half a cent away from zero, in integers: a magnitude of 100 * fraction / 2^32 cents.
        int centsFromPitchFraction (juce::int64 fraction)
        {
            // Adding 2^31 before the shift rounds to the nearest cent, and negating only
            // afterwards is what sends halves away from zero. A fraction of 2^29 is 12.5 cents and
            // gives -13; 2^31 gives -50. The result is negative because a sample that sounds above
            // its note has to be tuned down.
            return -(int) ((100 * fraction + ((juce::int64) 1 << 31)) >> 32);
        }

        // Says why a loop cannot be played, or returns an empty string when it can. The loop's end
        // counts as a played frame here, so both callers must convert to that form first.
        juce::String checkLoop (const SampleLoop& loop, juce::int64 numFrames)
        {
            // A loop of a single frame, with start equal to end, is refused too.
            if (loop.start >= loop.end)
                return "its loop starts at frame " + juce::String (loop.start) + " and ends at frame "
                       + juce::String (loop.end) + ", not after it";

            // Frames count from 0, so with 1000 frames the last end accepted is 999.
            if (loop.end >= numFrames)
                return "its loop ends at frame " + juce::String (loop.end) + ", past the end of its audio ("
                       + juce::String (numFrames) + " frames)";

            return {};
        }

        // Worded to follow "its loop is" in the caller's message. The caller asks only when there
        // was no forward loop to take.
        const char* describeWavLoopType (juce::int64 type)
        {
            return type == 1   ? "a forward/backward loop"
                   : type == 2 ? "a backward loop"
                               : "a loop of a kind of its own";
        }

        // Sets either the loop or its problem, not both. A bad loop does not stop takeFileNote
        // from going on to find the root note.
        void takeLoop (const SampleLoop& loop, juce::int64 numFrames, FileNote& result)
        {
            if (const auto problem = checkLoop (loop, numFrames); problem.isNotEmpty())
                result.loopProblem = problem;
            else
                result.loop = loop;
        }

        // A WAV file's first forward loop from its smpl chunk, whose loop records count the end
        // frame in.
        void takeWavLoop (const SampleFileFacts& facts, FileNote& result)
        {
            if (! facts.sampler.has_value())
                return;

            // A forward loop wins even if the file also has loops of other types; those are
            // reported only when there is no forward one. The end goes through unchanged because
            // it already counts the last frame in.
            if (const auto& loop = facts.sampler->firstForwardLoop)
                takeLoop ({ (juce::int64) loop->start, (juce::int64) loop->end }, facts.numFrames, result);
            else if (const auto type = facts.sampler->firstOtherLoopType)
                result.loopLeftOut = "its loop is " + juce::String (describeWavLoopType (*type))
                                     + ", left out: only forward loops are kept";
        }

        // An AIFF file's sustain loop from its INST chunk: its begin and end markers sit between
        // frames, so the last frame it plays is the one before the end marker.
        void takeAiffLoop (const SampleFileFacts& facts, FileNote& result)
        {
            // A file without instrument data is treated like one whose play mode is 0: no loop,
            // and no message about it.
            const auto playMode = facts.aiffInstrument.has_value() ? facts.aiffInstrument->sustainPlayMode : 0;

            if (playMode == 0)
                return;

            // Mode 1 is the forward loop. Any other mode is reported as left out before the
            // markers are looked up, so missing markers go unmentioned for it.
            if (playMode != 1)
            {
                result.loopLeftOut = juce::String ("its sustain loop is ")
                                     + (playMode == 2 ? "a forward/backward loop" : "a loop of a kind of its own")
                                     + ", left out: only forward loops are kept";
                return;
            }

            // Looks a marker up by its id, not by its place in the list; if two share an id, the
            // first one counts.
            const auto findMarker = [&facts] (int id) -> std::optional<juce::int64>
            {
                for (auto& marker : facts.markers)
                    if (marker.id == id)
                        return (juce::int64) marker.position;

                return {};
            };

            const auto beginId = facts.aiffInstrument->sustainBeginMarker,
                       endId = facts.aiffInstrument->sustainEndMarker;
            const auto begin = findMarker (beginId), end = findMarker (endId);

            if (! begin.has_value() || ! end.has_value())
            {
                // Names one marker only: when both are missing, it is the begin marker.
                result.loopProblem = "its sustain loop names marker "
                                     + juce::String (begin.has_value() ? endId : beginId)
                                     + ", which is not in the file";
                return;
            }

            // Markers at 100 and 200 become frames 100 to 199. An end marker placed right after
            // the last frame passes, since one less than the frame count is still inside the
            // audio.
            takeLoop ({ *begin, *end - 1 }, facts.numFrames, result);
        }

        // Puts a fault into words for FileNote::problem. A new kind of fault needs its own case
        // here, otherwise it falls through to the empty string and the note is missing without a
        // reason.
        juce::String describeFault (const SampleFileFacts& facts)
        {
            const auto chunk = sorvane::describeChunkId (facts.faultChunk);

            switch (facts.fault)
            {
                case SampleFileFacts::Fault::chunkRunsPastEnd:
                    return "its " + chunk + " chunk runs past the end of the file";
                case SampleFileFacts::Fault::chunkTooShort:
                    return "its " + chunk + " chunk is too short to hold a note";
                case SampleFileFacts::Fault::countBeyondChunk:
                    return "its " + chunk + " chunk counts more entries than it holds";
                case SampleFileFacts::Fault::tooManyChunks:
                    return "more than " + juce::String (SampleFileFacts::maxChunks) + " chunks";
                case SampleFileFacts::Fault::none:
                    break;
            }

            return {};
        }
    } // namespace

    FileNote takeFileNote (const SampleFileFacts& facts)
    {
        FileNote result;

        // A fault ends the reading before anything else is taken, so opened stays false and no
        // loop or length is given, even if some chunks were read.
        if (facts.fault != SampleFileFacts::Fault::none)
        {
            result.problem = describeFault (facts);
            return result;
        }

        if (! facts.format.has_value())
        {
            result.problem = "not a WAV or AIFF file that can be read";
            return result;
        }

        const auto isAiff = facts.container == SampleFileFacts::Container::aiff;
        // Set before the root is looked for: from here on a missing note no longer means an
        // unreadable file. The length and loop are filled in now as well, so they survive the
        // early returns below.
        result.opened = true;
        result.numFrames = facts.numFrames;

        if (isAiff)
            takeAiffLoop (facts, result);
        else
            takeWavLoop (facts, result);

        // A WAV file's smpl and inst chunks may each give a root; where both do, they must agree.
        std::optional<juce::int64> note;
        // Kept beside the number so that the range message can quote the value as the chunk gives
        // it.
        juce::String noteText;

        if (isAiff && facts.aiffInstrument.has_value())
        {
            note = facts.aiffInstrument->baseNote;
            noteText = juce::String (facts.aiffInstrument->baseNote);
        }
        else if (! isAiff)
        {
            // Both sides are compared as 64-bit values, so a large unity note is not narrowed into
            // a false match.
            if (facts.sampler.has_value() && facts.wavInstrument.has_value()
                && (juce::int64) facts.sampler->unityNote != facts.wavInstrument->unshiftedNote)
            {
                // Neither value has been checked against 0 to 127 at this point. The problem text
                // stays empty, so callers must look at disagreeingRoots to learn why there is no
                // note.
                result.disagreeingRoots = FileNote::DisagreeingRoots { (juce::int64) facts.sampler->unityNote,
                                                                       facts.wavInstrument->unshiftedNote };
                return result;
            }

            // When both chunks are present they agree by now, and smpl is preferred. The tuning
            // below follows the same order, so note and tuning come from one chunk.
            if (facts.sampler.has_value())
            {
                note = (juce::int64) facts.sampler->unityNote;
                noteText = juce::String (facts.sampler->unityNote);
            }
            else if (facts.wavInstrument.has_value())
            {
                note = facts.wavInstrument->unshiftedNote;
                noteText = juce::String (facts.wavInstrument->unshiftedNote);
            }
        }

        if (! note.has_value())
        {
            result.problem = "no note in the file (no smpl or inst chunk)";
            return result;
        }

        // Checked on the 64-bit value, before the narrowing to int below.
        if (*note < 0 || *note > 127)
        {
            result.problem = "the note in the file, " + noteText + ", is outside MIDI notes 0 to 127";
            return result;
        }

        result.note = (int) *note;

        // A WAV smpl chunk says how far above its note the sample sounds; the inst chunks of
        // either format carry the correction itself.
        if (isAiff)
            result.tuningCents = facts.aiffInstrument->detuneCents;
        else if (facts.sampler.has_value())
            result.tuningCents = centsFromPitchFraction (facts.sampler->pitchFraction);
        else
            result.tuningCents = facts.wavInstrument->fineTuneCents;

        return result;
    }
} // namespace sorvane
