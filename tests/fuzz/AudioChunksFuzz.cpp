// SPDX-License-Identifier: GPL-3.0-or-later
// Sample files through Sorvane's chunk reader, as sorvane-batch --map=files reads them: no crash,
// no read outside the input (the sanitizers watch a buffer of the input's exact size); facts that
// hold together (a format the readers decode, audio that lies inside the file unless it is said
// to run past its end, no more frames than its bytes hold); exactly one of a note from 0 to 127,
// a refusal that says why, or the two roots of disagreeing chunks; a loop only inside the audio,
// from a frame before its last one, and never with a loop problem or a loop left out; a tuning
// only with a note, within what the chunks can say; and a pitch, where the framework's readers
// decode the audio the facts locate and the detection finds one, of a note from 0 to 127 within
// half a semitone. The bytes reach the reader through a stream that behaves as the framework's
// file stream does, past the end of the file too.
//
// Input: the first byte says how the rest is used: as a whole file, as the chunks of a WAV or an
// AIFF file whose header and format chunk the target lays out, or as the RIFF unit of an
// APPLICATION block "riff" of a FLAC stream the target lays out (STREAMINFO, the block, a few
// frames), so that most inputs reach the chunks where the notes are.
//
// With SORVANE_WRITE_SEEDS set to a folder, the target writes its seed files there and exits:
// small WAV, AIFF and FLAC files laid out by the tests' own helper.
#include "DiagnosticWords.h"
#include "FuzzChecks.h"
#include "SampleFileBytes.h"

#include "engine/SampleFileReading.h"
#include "samplefile/SampleFileFacts.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace sorvane;

using namespace SampleFileBytes;

namespace
{
    /** A file's bytes in memory, as juce::FileInputStream hands them over: a seek past the end
        succeeds and is where the stream then says it is, reads there give nothing, and a seek
        before the start fails and leaves the position at -1 while the file's own offset stays
        where it was. A memory stream would clamp every such position to the ends instead.
    */
    class FileLikeStream final : public juce::InputStream
    {
    public:
        FileLikeStream (const char* bytes, size_t numBytes) : data (bytes), size ((juce::int64) numBytes) {}

        juce::int64 getTotalLength() override { return size; }
        bool isExhausted() override { return position >= size; }
        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            if (newPosition != position)
            {
                position = newPosition >= 0 ? newPosition : -1;

                if (newPosition >= 0)
                    offset = newPosition;
            }

            return position == newPosition;
        }

        int read (void* destBuffer, int maxBytesToRead) override
        {
            const auto available = offset < size ? size - offset : 0;
            const auto numRead = (int) juce::jmin ((juce::int64) juce::jmax (0, maxBytesToRead), available);

            if (numRead > 0)
                std::memcpy (destBuffer, data + offset, (size_t) numRead);

            offset += numRead;
            position += numRead;
            return numRead;
        }

    private:
        const char* data;
        juce::int64 size, position = 0, offset = 0;
    };

    void writeSeeds (const juce::File& folder)
    {
        const std::pair<const char*, std::string> seeds[] = {
            { "wav-smpl-after-data", wavWithNote (60) },
            { "wav-smpl-note-200", wavWithNote (200) },
            { "wav-inst", wavFile ({ wavFormatChunk(), wavDataChunk (2), wavInstrumentChunk (45) }) },
            { "wav-both",
              wavFile ({ wavFormatChunk(), wavInstrumentChunk (45), wavDataChunk (2), wavSamplerChunk (50) }) },
            { "wav-no-note", wavFile ({ wavFormatChunk(), wavDataChunk (2) }) },
            { "wav-list-adtl",
              wavFile ({ wavFormatChunk(),
                         wavDataChunk (1),
                         riffChunk ("LIST", "adtllabl" + littleEndian (8, 4) + littleEndian (1, 4) + "abcd"),
                         wavSamplerChunk (61) }) },
            { "wav-list-info",
              wavFile ({ wavFormatChunk(),
                         riffChunk ("LIST", "INFOINAM" + littleEndian (3, 4) + "abc"),
                         wavDataChunk (1),
                         wavSamplerChunk (62) }) },
            { "aiff-inst", aiffWithNote (64) },
            { "aiff-no-note", aiffFile ({ aiffCommonChunk (2), aiffSoundChunk (2) }) },
            { "wav-loops",
              wavFile ({ wavFormatChunk(),
                         wavDataChunk (40),
                         wavSamplerChunk (60, 0x40000000u, { { 2, 0, 9 }, { 0, 10, 39 } }) }) },
            { "wav-loop-past-end",
              wavFile ({ wavFormatChunk(), wavDataChunk (4), wavSamplerChunk (60, 0, { { 0, 1, 4 } }) }) },
            { "wav-disagreeing",
              wavFile ({ wavFormatChunk(), wavDataChunk (2), wavSamplerChunk (60), wavInstrumentChunk (62, -5) }) },
            { "aiff-sustain-loop",
              aiffFile ({ aiffCommonChunk (2),
                          aiffSoundChunk (2),
                          aiffMarkerChunk ({ { 2, 2 }, { 1, 0 } }),
                          aiffInstrumentChunk (60, -20, 1, 1, 2) }) },
            { "aiff-mark",
              aiffFile ({ aiffCommonChunk (2),
                          aiffChunk ("MARK",
                                     bigEndian (1, 2) + bigEndian (1, 2) + bigEndian (0, 4)
                                         + "\x03"
                                           "abc"),
                          aiffSoundChunk (2),
                          aiffInstrumentChunk (70) }) },
            // FLAC seeds carry the byte that chooses their use: 0 a whole file, 3 a riff block.
            { "flac-whole-kept-chunks",
              '\0'
                  + flacKeeping ({ wavSamplerChunk (60, 0x40000000u, { { 0, 1, 30 } }), wavInstrumentChunk (60) },
                                 40) },
            { "flac-whole-blocks",
              '\0'
                  + flacFile ({ 1, -1, 2, -2 },
                              2,
                              { flacBlock (4, std::string (8, 'v')), flacBlock (6, "p"), flacBlock (1, "") }) },
            { "flac-riff-smpl", '\3' + wavSamplerChunk (62, 0, { { 0, 0, 1 } }) },
            { "flac-riff-inst", '\3' + wavInstrumentChunk (65, 3) },
        };

        folder.createDirectory();

        for (auto& [name, bytes] : seeds)
            folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (auto* seedFolder = std::getenv ("SORVANE_WRITE_SEEDS"))
    {
        writeSeeds (juce::File (seedFolder));
        std::exit (0);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const std::string rest (reinterpret_cast<const char*> (data + 1), size - 1);
    std::string file;

    switch (data[0] % 4)
    {
        case 0:
            file = rest;
            break;
        case 1:
            file = wavFile ({ wavFormatChunk(), rest });
            break;
        case 2:
            file = aiffFile ({ aiffCommonChunk (2), rest });
            break;
        default:
            file = flacFile ({ 0, 100, -100 }, 1, { flacRiffBlock (rest) });
            break;
    }

    // A heap copy of exactly the file's size, so that reading one byte past it is caught.
    std::unique_ptr<char[]> bytes (new char[file.size()]);
    std::memcpy (bytes.get(), file.data(), file.size());

    {
        FileLikeStream stream (bytes.get(), file.size());
        const auto facts = sorvane::readSampleFileFacts (stream);
        const auto fileSize = (juce::int64) file.size();
        const auto shownFacts = "file " + showBytes (file.substr (0, 256)) + (file.size() > 256 ? "..." : "")
                                + " gave audio at " + std::to_string (facts.audioStart) + ", "
                                + std::to_string (facts.audioBytes) + " bytes, " + std::to_string (facts.numFrames)
                                + " frames";
        const auto& format = facts.format;

        FUZZ_CHECK (facts.container != sorvane::SampleFileFacts::Container::none
                        || (! format.has_value() && ! facts.sampler.has_value() && facts.audioStart < 0),
                    shownFacts);
        FUZZ_CHECK (! format.has_value()
                        || (format->numChannels > 0 && format->sampleRate > 0 && format->bitsPerSample <= 32
                            && format->bytesPerFrame >= 0),
                    shownFacts);
        FUZZ_CHECK (facts.audioStart < 0 || facts.audioRunsPastEnd || facts.audioStart + facts.audioBytes <= fileSize,
                    shownFacts);
        FUZZ_CHECK (facts.audioBytes >= 0 && facts.numFrames >= 0, shownFacts);
        FUZZ_CHECK (! format.has_value() || format->bytesPerFrame <= 0
                        || facts.numFrames * format->bytesPerFrame <= facts.audioBytes,
                    shownFacts);
    }

    const auto note =
        sorvane::readSampleFile (std::make_unique<FileLikeStream> (bytes.get(), file.size()), sorvane::Listening::no);
    const auto shown = "file " + showBytes (file.substr (0, 256)) + (file.size() > 256 ? "..." : "") + " gave note "
                       + std::to_string (note.note.value_or (-1)) + ", problem "
                       + showBytes (wordsOf (note.problem).toStdString());

    const auto loop = note.loop.value_or (SampleLoop { -1, -1 });
    const auto shownWithLoop = shown + ", loop " + std::to_string (loop.start) + "-" + std::to_string (loop.end)
                               + " of " + std::to_string (note.numFrames) + " frames, loop problem "
                               + showBytes (wordsOf (note.loopProblem).toStdString()) + ", tuning "
                               + std::to_string (note.tuningCents);

    FUZZ_CHECK ((int) note.note.has_value() + (int) note.problem.has_value() == 1, shownWithLoop);
    FUZZ_CHECK (! note.note.has_value() || (*note.note >= 0 && *note.note <= 127), shown);
    FUZZ_CHECK (! note.loop.has_value() || (loop.start >= 0 && loop.start < loop.end && loop.end < note.numFrames),
                shownWithLoop);
    FUZZ_CHECK (note.loop.has_value() + note.loopProblem.has_value() + note.loopLeftOut.has_value() <= 1,
                shownWithLoop);
    FUZZ_CHECK (note.opened
                    || (! note.loop.has_value() && ! note.loopProblem.has_value() && ! note.loopLeftOut.has_value()),
                shownWithLoop);
    FUZZ_CHECK (note.tuningCents >= -128 && note.tuningCents <= 127 && (note.tuningCents == 0 || note.note.has_value()),
                shownWithLoop);
    FUZZ_CHECK (note.opened || ! note.note.has_value(), shown);
    FUZZ_CHECK (! wordsOf (note.problem).containsAnyOf ("\r\n"), shown);

    // The read that listens as well, as sorvane-batch makes it: the same chunks, and a pitch.
    const auto heard =
        sorvane::readSampleFile (std::make_unique<FileLikeStream> (bytes.get(), file.size()), sorvane::Listening::yes);
    const auto& pitch = heard.pitch;
    FUZZ_CHECK (heard.note == note.note && wordsOf (heard.problem) == wordsOf (note.problem)
                    && heard.tuningCents == note.tuningCents
                    && wordsOf (heard.loopProblem) == wordsOf (note.loopProblem)
                    && heard.loop.has_value() == note.loop.has_value() && heard.numFrames == note.numFrames,
                shownWithLoop + ": listening changed what the chunks say");
    FUZZ_CHECK (! pitch.has_value() || (pitch->note >= 0 && pitch->note <= 127 && std::abs (pitch->cents) <= 50.0),
                shown + ", pitch " + std::to_string (pitch.has_value() ? pitch->note : -1));

    // The read for the loudness alone, as the mapped modes make it without the pitch check: the
    // same chunks, a loudness no lower than silence's (and never NaN), and nothing else heard.
    const auto measured = sorvane::readSampleFile (std::make_unique<FileLikeStream> (bytes.get(), file.size()),
                                                   sorvane::Listening::loudnessAlone);
    FUZZ_CHECK (measured.note == note.note && wordsOf (measured.problem) == wordsOf (note.problem)
                    && measured.numFrames == note.numFrames && ! measured.listened && ! measured.soundStart.has_value()
                    && ! measured.pitch.has_value(),
                shownWithLoop + ": reading the loudness changed what the chunks say, or heard more");
    FUZZ_CHECK (
        ! measured.loudness.has_value() || measured.loudness->rmsDecibels >= sorvane::SampleLoudness {}.rmsDecibels,
        shown + ", loudness " + std::to_string (measured.loudness.has_value() ? measured.loudness->rmsDecibels : 0));
    return 0;
}
