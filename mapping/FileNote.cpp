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

        Diagnostic fault (Diagnostic::Kind kind, juce::int64 number = 0, juce::int64 otherNumber = 0)
        {
            Diagnostic diagnostic;
            diagnostic.kind = kind;
            diagnostic.number = number;
            diagnostic.otherNumber = otherNumber;
            return diagnostic;
        }

        std::optional<Diagnostic> checkLoop (const SampleLoop& loop, juce::int64 numFrames)
        {
            if (loop.start >= loop.end)
                return fault (Diagnostic::Kind::loopNotAfterStart, loop.start, loop.end);

            if (loop.end >= numFrames)
                return fault (Diagnostic::Kind::loopPastAudio, loop.end, numFrames);

            return {};
        }

        void takeLoop (const SampleLoop& loop, juce::int64 numFrames, FileNote& result)
        {
            if (auto problem = checkLoop (loop, numFrames))
                result.loopProblem = std::move (problem);
            else
                result.loop = loop;
        }

        // A WAV file's first forward loop from its smpl chunk, whose loop records count the end
        // frame in.
        void takeWavLoop (const SampleFileFacts& facts, FileNote& result)
        {
            if (! facts.sampler.has_value())
                return;

            if (const auto& loop = facts.sampler->firstForwardLoop)
                takeLoop ({ (juce::int64) loop->start, (juce::int64) loop->end }, facts.numFrames, result);
            else if (const auto type = facts.sampler->firstOtherLoopType)
            {
                result.loopLeftOut = fault (Diagnostic::Kind::wavLoopLeftOut, *type);
                result.loopLeftOut->severity = Diagnostic::Severity::notice;
            }
        }

        // An AIFF file's sustain loop from its INST chunk: its begin and end markers sit between
        // frames, so the last frame it plays is the one before the end marker.
        void takeAiffLoop (const SampleFileFacts& facts, FileNote& result)
        {
            const auto playMode = facts.aiffInstrument.has_value() ? facts.aiffInstrument->sustainPlayMode : 0;

            if (playMode == 0)
                return;

            if (playMode != 1)
            {
                result.loopLeftOut = fault (Diagnostic::Kind::aiffLoopLeftOut, playMode);
                result.loopLeftOut->severity = Diagnostic::Severity::notice;
                return;
            }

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
                result.loopProblem = fault (Diagnostic::Kind::loopMarkerMissing, begin.has_value() ? endId : beginId);
                return;
            }

            takeLoop ({ *begin, *end - 1 }, facts.numFrames, result);
        }

        Diagnostic describeFault (const SampleFileFacts& facts)
        {
            using Kind = Diagnostic::Kind;
            using Fault = SampleFileFacts::Fault;

            if (facts.fault == Fault::blockRunsPastEnd || facts.fault == Fault::blockTooShort)
            {
                auto diagnostic =
                    fault (facts.fault == Fault::blockRunsPastEnd ? Kind::blockRunsPastEnd : Kind::blockTooShort);
                diagnostic.token = sorvane::describeFlacBlock (facts.faultBlock);
                return diagnostic;
            }

            auto diagnostic = fault (facts.fault == SampleFileFacts::Fault::chunkRunsPastEnd   ? Kind::chunkRunsPastEnd
                                     : facts.fault == SampleFileFacts::Fault::chunkTooShort    ? Kind::chunkTooShort
                                     : facts.fault == SampleFileFacts::Fault::countBeyondChunk ? Kind::countBeyondChunk
                                                                                               : Kind::tooManyChunks,
                                     SampleFileFacts::maxChunks);
            diagnostic.token = sorvane::describeChunkId (facts.faultChunk);
            return diagnostic;
        }
        // The root a file's chunks give: a WAV file's smpl and inst chunks may each give one, and
        // where both do, they must agree (a disagreeingRoots problem says so where they do not).
        std::optional<juce::int64> findChunkRoot (const SampleFileFacts& facts, FileNote& result)
        {
            const auto isAiff = facts.container == SampleFileFacts::Container::aiff;
            std::optional<juce::int64> note;

            if (isAiff && facts.aiffInstrument.has_value())
                note = facts.aiffInstrument->baseNote;
            else if (! isAiff)
            {
                if (facts.sampler.has_value() && facts.wavInstrument.has_value()
                    && (juce::int64) facts.sampler->unityNote != facts.wavInstrument->unshiftedNote)
                {
                    result.problem = fault (Diagnostic::Kind::disagreeingRoots,
                                            (juce::int64) facts.sampler->unityNote,
                                            facts.wavInstrument->unshiftedNote);
                    return std::nullopt;
                }

                if (facts.sampler.has_value())
                    note = (juce::int64) facts.sampler->unityNote;
                else if (facts.wavInstrument.has_value())
                    note = facts.wavInstrument->unshiftedNote;
            }

            return note;
        }

        // The tuning of the chunk that gave the root.
        void takeTuning (const SampleFileFacts& facts, FileNote& result)
        {
            const auto isAiff = facts.container == SampleFileFacts::Container::aiff;

            // A WAV smpl chunk says how far above its note the sample sounds; the inst chunks of
            // either format carry the correction itself.
            if (isAiff)
                result.tuningCents = facts.aiffInstrument->detuneCents;
            else if (facts.sampler.has_value())
            {
                // A fraction of more than half a semitone above the chunk's note lies nearer the note
                // above, which becomes the root, tuned down from it; exactly half stays on the chunk's.
                const auto above = -centsFromPitchFraction (facts.sampler->pitchFraction);

                if (above > 50 && *result.note < 127)
                {
                    result.note = *result.note + 1;
                    result.tuningCents = 100 - above;
                }
                else
                {
                    result.tuningCents = -above;
                }
            }
            else
                result.tuningCents = facts.wavInstrument->fineTuneCents;
        }
    } // namespace

    FileNote takeFileNote (const SampleFileFacts& facts)
    {
        FileNote result;

        // A chunk broken after the audio only costs what it would have said.
        if (facts.fault != SampleFileFacts::Fault::none && facts.faultAfterAudio)
        {
            result.brokenAfterAudio = describeFault (facts);
            result.brokenAfterAudio->severity = Diagnostic::Severity::notice;
        }
        else if (facts.fault != SampleFileFacts::Fault::none)
        {
            result.problem = describeFault (facts);
            return result;
        }

        if (! facts.format.has_value())
        {
            result.problem = fault (Diagnostic::Kind::notAudio);
            return result;
        }

        const auto isAiff = facts.container == SampleFileFacts::Container::aiff;
        result.opened = true;

        // A recording cut off inside its audio would play cut off, whatever its chunks say.
        if (facts.audioRunsPastEnd)
            result.audioProblem = fault (Diagnostic::Kind::audioCutOff, facts.audioBytesPresent, facts.audioBytes);
        result.numFrames = facts.numFrames;
        result.sampleRate = facts.format->sampleRate;

        if (isAiff)
            takeAiffLoop (facts, result);
        else
            takeWavLoop (facts, result);

        const auto note = findChunkRoot (facts, result);

        if (result.hasDisagreeingRoots())
            return result;

        if (! note.has_value())
        {
            result.problem = fault (Diagnostic::Kind::noFileNote);
            return result;
        }

        if (*note < 0 || *note > 127)
        {
            result.problem = fault (Diagnostic::Kind::fileNoteOutOfRange, *note);
            return result;
        }

        result.note = (int) *note;

        takeTuning (facts, result);
        return result;
    }
} // namespace sorvane
