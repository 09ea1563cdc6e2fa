// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagnosticWords.h"
#include "SampleFileBytes.h"
#include "TestHelpers.h"

#include "engine/SampleFileReading.h"

#include <gtest/gtest.h>

using namespace sorvane;

using namespace SampleFileBytes;

namespace
{
    constexpr int none = -1;

    FileNote readNoteFromBytes (const std::string& bytes)
    {
        return sorvane::readSampleFile (std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true),
                                        sorvane::Listening::no);
    }

    /** A stream that counts the bytes read through it. */
    class CountingStream final : public juce::InputStream
    {
    public:
        CountingStream (std::unique_ptr<juce::InputStream> s, juce::int64& count)
            : source (std::move (s)), bytesRead (count)
        {
        }

        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 p) override { return source->setPosition (p); }

        int read (void* dest, int maxBytes) override
        {
            const auto n = source->read (dest, maxBytes);
            bytesRead += juce::jmax (0, n);
            return n;
        }

    private:
        std::unique_ptr<juce::InputStream> source;
        juce::int64& bytesRead;
    };

    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }
} // namespace

TEST (SampleFileNote, TakesTheNoteFromTheSamplerOrInstrumentChunk)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int note;
        juce::String problem = {};
    };

    const auto wavWithout = wavFile ({ wavFormatChunk(), wavDataChunk (3) });
    const auto sampler = wavSamplerChunk (48);

    const Case cases[] = {
        { "WAV, smpl after the data", wavWithNote (48), 48 },
        { "WAV, smpl before the data", wavFile ({ wavFormatChunk(), wavSamplerChunk (0), wavDataChunk (3) }), 0 },
        { "WAV, inst only", wavFile ({ wavFormatChunk(), wavDataChunk (5), wavInstrumentChunk (127) }), 127 },
        { "WAV, odd data length, padded",
          wavFile ({ wavFormatChunk(), riffChunk ("data", std::string (3, '\0')), wavSamplerChunk (61) }),
          61 },
        { "WAV, unknown chunks around",
          wavFile ({ riffChunk ("JUNK", std::string (9, 'x')),
                     wavFormatChunk(),
                     wavDataChunk (2),
                     riffChunk ("LIST", "INFOINAM" + littleEndian (2, 4) + "x"),
                     wavSamplerChunk (70) }),
          70 },
        { "AIFF, INST after the sound", aiffWithNote (62), 62 },
        { "AIFF, a category chunk too short for its tags",
          aiffFile ({ aiffCommonChunk (3),
                      aiffChunk ("cate", std::string (6, 'x')),
                      aiffSoundChunk (3),
                      aiffInstrumentChunk (63) }),
          63 },
        { "WAV, deeply nested iXML",
          wavFile ({ wavFormatChunk(),
                     riffChunk ("iXML", juce::String ("<a>").repeatedString ("<a>", 100000).toStdString()),
                     wavDataChunk (3),
                     wavSamplerChunk (64) }),
          64 },
        { "WAV without a note", wavWithout, none, "no note in the file (no smpl or inst chunk)" },
        { "AIFF without a note",
          aiffFile ({ aiffCommonChunk (3), aiffSoundChunk (3) }),
          none,
          "no note in the file (no smpl or inst chunk)" },
        { "WAV, note 200", wavWithNote (200), none, "the note in the file, 200, is outside MIDI notes 0 to 127" },
        { "WAV, note 2^32 - 1",
          wavWithNote (0xffffffff),
          none,
          "the note in the file, 4294967295, is outside MIDI notes 0 to 127" },
        { "AIFF, base note 128",
          aiffWithNote (128),
          none,
          "the note in the file, -128, is outside MIDI notes 0 to 127" },
        // FLAC keeps a WAV file's chunks in APPLICATION blocks "riff", among blocks of its own.
        { "FLAC, smpl kept in a riff block",
          flacFile ({ 0, 0, 0 },
                    1,
                    { flacBlock (4, std::string (20, 'v')),
                      flacRiffBlock (wavFormatChunk()),
                      flacBlock (6, std::string (50, 'p')),
                      flacRiffBlock (wavSamplerChunk (57)),
                      flacBlock (1, std::string (100, '\0')) }),
          57 },
        { "FLAC, inst only", flacKeeping ({ wavInstrumentChunk (70) }), 70 },
        { "FLAC, smpl in an APPLICATION block of another id",
          flacFile ({ 0, 0, 0 }, 1, { flacBlock (2, "abcd" + wavSamplerChunk (50)) }),
          none,
          "no note in the file (no smpl or inst chunk)" },
        { "FLAC without a note", flacFile ({ 0, 0, 0 }), none, "no note in the file (no smpl or inst chunk)" },
        { "FLAC, note 200",
          flacKeeping ({ wavSamplerChunk (200) }),
          none,
          "the note in the file, 200, is outside MIDI notes 0 to 127" },
    };

    for (auto& c : cases)
    {
        const auto note = readNoteFromBytes (c.bytes);
        EXPECT_TRUE (note.opened) << c.what;
        EXPECT_EQ (note.note.value_or (none), c.note) << c.what;
        EXPECT_EQ (wordsOf (note.problem), c.problem) << c.what;
    }
}

TEST (SampleFileNote, RefusesHostileFilesNamingWhy)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        juce::String problem;
    };

    const auto valid = wavWithNote (48);
    const auto cannotRead = "not a WAV or AIFF file that can be read";
    const auto samplerBody = wavSamplerChunk (48).substr (8);

    const Case cases[] = {
        { "zero bytes", "", cannotRead },
        { "garbage", std::string (300, '\x5a'), cannotRead },
        { "a truncated header", valid.substr (0, 20), "its fmt chunk runs past the end of the file" },
        { "the header alone", valid.substr (0, 12), cannotRead },
        { "an AIFF cut inside its common chunk",
          aiffWithNote (60).substr (0, 24),
          "its COMM chunk runs past the end of the file" },
        { "no format chunk", wavFile ({ wavDataChunk (3), wavSamplerChunk (48) }), cannotRead },
        { "smpl too short for its note",
          wavFile ({ wavFormatChunk(), wavDataChunk (3), riffChunk ("smpl", std::string (8, '\0')) }),
          "its smpl chunk is too short to hold a note" },
        { "a chunk id of control characters",
          wavFile ({ wavFormatChunk(), riffChunk ("\r\n\x01\xff", "", 100) }),
          "its 0x0d0a01ff chunk runs past the end of the file" },
        { "AIFF comments counted beyond their chunk",
          aiffFile ({ aiffCommonChunk (2),
                      aiffChunk ("COMT", bigEndian (65535, 2) + std::string (8, '\0')),
                      aiffInstrumentChunk (60) }),
          "its COMT chunk counts more entries than it holds" },
        { "FLAC cut inside a block",
          flacFile ({}, 1, { flacBlock (4, std::string (10, 'v')) }).substr (0, 50),
          "its VORBIS_COMMENT block runs past the end of the file" },
        { "FLAC, STREAMINFO too short for its fields",
          "fLaC" + flacBlock (0x80, std::string (20, '\0')),
          "its STREAMINFO block is too short for its fields" },
        { "FLAC, an APPLICATION block without its id",
          flacFile ({ 0 }, 1, { flacBlock (2, "ri") }),
          "its APPLICATION block is too short for its fields" },
        { "FLAC, smpl claiming more than its block",
          flacFile ({ 0 }, 1, { flacRiffBlock (riffChunk ("smpl", samplerBody, 0xfff0u)) }),
          "its smpl chunk runs past the end of the file" },
        { "FLAC, smpl too short for its note",
          flacFile ({ 0 }, 1, { flacRiffBlock (riffChunk ("smpl", std::string (8, '\0'))) }),
          "its smpl chunk is too short to hold a note" },
        { "FLAC, STREAMINFO not the first block",
          "fLaC" + flacBlock (1, "") + flacBlock (0x80, flacFile ({ 0 }).substr (8, 34)),
          cannotRead },
    };

    for (auto& c : cases)
    {
        const auto note = readNoteFromBytes (c.bytes);
        EXPECT_FALSE (note.note.has_value()) << c.what;
        EXPECT_EQ (wordsOf (note.problem), c.problem) << c.what;
    }

    // A chunk broken after the whole audio costs only what it would have said: the audio is
    // read, and the file says why it has no note.
    const Case afterTheAudio[] = {
        { "smpl claiming 4 GiB",
          wavFile ({ wavFormatChunk(), wavDataChunk (3), riffChunk ("smpl", samplerBody, 0xfffffff0u) }),
          "its smpl chunk runs past the end of the file, after the audio, which is read all the same" },
        { "smpl cut short by the end",
          valid.substr (0, valid.size() - 8),
          "its smpl chunk runs past the end of the file, after the audio, which is read all the same" },
        { "AIFF INST claiming 2 GiB after the sound",
          aiffFile ({ aiffCommonChunk (3), aiffSoundChunk (3), "INST" + bigEndian (0x7fffffff, 4) }),
          "its INST chunk runs past the end of the file, after the audio, which is read all the same" },
    };

    for (auto& c : afterTheAudio)
    {
        const auto note = readNoteFromBytes (c.bytes);
        EXPECT_TRUE (note.opened) << c.what;
        EXPECT_EQ (note.numFrames, 3) << c.what;
        EXPECT_EQ (wordsOf (note.brokenAfterAudio), c.problem) << c.what;
        EXPECT_EQ (wordsOf (note.problem), "no note in the file (no smpl or inst chunk)") << c.what;
    }

    // The same through a file on disk, and a file that cannot be opened at all.
    ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("Kick.wav");
    writeBytes (file, valid);
    EXPECT_EQ (sorvane::readSampleFile (file, sorvane::Listening::no).note.value_or (none), 48);
    const auto missing =
        wordsOf (sorvane::readSampleFile (temp.get().getChildFile ("missing.wav"), sorvane::Listening::no).problem);
    EXPECT_TRUE (missing.startsWith ("cannot be read: ") && missing.length() > 16 && ! missing.containsAnyOf ("\r\n"))
        << missing;
#if ! JUCE_WINDOWS
    EXPECT_EQ (missing, "cannot be read: " + juce::String (std::generic_category().message (ENOENT)));
#endif
}

TEST (SampleFileNote, ReadsOnlyTheChunksOfAHugeSparseFile)
{
    // A 4 GiB file, sparse on disk, whose audio data fills it and whose note follows the data:
    // only the chunk headers and the note are read, the audio is skipped.
    ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("Huge.wav");
    const unsigned dataSize = 0xfffffe00u;
    const auto header = wavFile ({ wavFormatChunk(), riffChunk ("data", {}, dataSize) });
    const auto sampler = wavSamplerChunk (43);
    const auto riffSize = (unsigned) (header.size() - 8 + dataSize + sampler.size());

    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.write (header.data(), header.size());
        ASSERT_TRUE (out.setPosition (4));
        out.write (littleEndian (riffSize, 4).data(), 4);
        ASSERT_TRUE (out.setPosition ((juce::int64) header.size() + dataSize));
        out.write (sampler.data(), sampler.size());
    }

    ASSERT_EQ (file.getSize(), (juce::int64) header.size() + dataSize + (juce::int64) sampler.size());
    EXPECT_EQ (sorvane::readSampleFile (file, sorvane::Listening::no).note.value_or (none), 43);

    // A list that takes up the rest of the file, with a label of length 0 inside it that would
    // have a reader of the labels read on to the end: only the chunk headers are read, so the
    // file is read through a few kilobytes and found to hold no note.
    const auto labelList = "adtl" + std::string ("labl") + littleEndian (0, 4);
    const auto listHeader = wavFile ({ wavFormatChunk(), riffChunk ("data", std::string (2, '\0')) }) + "LIST"
                            + littleEndian (dataSize, 4) + labelList;
    const auto hostile = temp.get().getChildFile ("Hostile.wav");

    {
        juce::FileOutputStream out (hostile);
        ASSERT_TRUE (out.openedOk());
        out.write (listHeader.data(), listHeader.size());
        ASSERT_TRUE (out.setPosition (4));
        out.write (littleEndian ((unsigned) (listHeader.size() - 8 - labelList.size() + dataSize), 4).data(), 4);
        ASSERT_TRUE (out.setPosition ((juce::int64) listHeader.size() - (juce::int64) labelList.size() + dataSize - 1));
        out.writeByte (0);
    }

    juce::int64 bytesRead = 0;
    const auto hostileNote = sorvane::readSampleFile (
        std::make_unique<CountingStream> (std::make_unique<juce::FileInputStream> (hostile), bytesRead),
        sorvane::Listening::no);
    EXPECT_EQ (wordsOf (hostileNote.problem), "no note in the file (no smpl or inst chunk)");
    EXPECT_TRUE (hostileNote.opened);
    EXPECT_LE (bytesRead, 64 * 1024) << "read " << bytesRead << " bytes of a 4 GiB file";
}

TEST (SampleFileNote, TakesTheFirstForwardLoopAndTheTuningOfTheChunkThatGivesTheNote)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int note;
        int tuningCents;
        std::optional<SampleLoop> loop = {};
        juce::String loopProblem = {};
        juce::String loopLeftOut = {};
    };

    const auto wav = [] (unsigned frames, const std::vector<std::string>& chunks)
    {
        std::vector<std::string> all { wavFormatChunk(), wavDataChunk (frames) };
        all.insert (all.end(), chunks.begin(), chunks.end());
        return wavFile (all);
    };

    const auto aiff = [] (unsigned frames, const std::vector<std::string>& chunks)
    {
        std::vector<std::string> all { aiffCommonChunk (frames), aiffSoundChunk (frames) };
        all.insert (all.end(), chunks.begin(), chunks.end());
        return aiffFile (all);
    };

    const auto smpl = [] (unsigned note, unsigned fraction, const std::vector<WavLoop>& loops = {})
    { return wavSamplerChunk (note, fraction, loops); };

    const auto leftOutBackward = "its loop is a backward loop, left out: only forward loops are kept";

    const Case cases[] = {
        // A WAV loop counts its last frame in, as Decent Sampler does; the fraction says how far
        // the sample sounds above its note, so its correction is negative.
        { "WAV, one forward loop", wav (100, { smpl (60, 0, { { 0, 10, 99 } }) }), 60, 0, SampleLoop { 10, 99 } },
        { "WAV, a backward loop before a forward one",
          wav (100, { smpl (60, 0, { { 2, 0, 50 }, { 0, 20, 30 }, { 0, 40, 60 } }) }),
          60,
          0,
          SampleLoop { 20, 30 } },
        { "WAV, only a backward loop", wav (100, { smpl (60, 0, { { 2, 0, 50 } }) }), 60, 0, {}, {}, leftOutBackward },
        { "WAV, only a forward/backward loop",
          wav (100, { smpl (60, 0, { { 1, 0, 50 } }) }),
          60,
          0,
          {},
          {},
          "its loop is a forward/backward loop, left out: only forward loops are kept" },
        { "WAV, the loop before the data",
          wavFile ({ wavFormatChunk(), smpl (61, 0, { { 0, 1, 2 } }), wavDataChunk (3) }),
          61,
          0,
          SampleLoop { 1, 2 } },
        { "WAV, a loop ending on the last frame",
          wav (3, { smpl (60, 0, { { 0, 0, 2 } }) }),
          60,
          0,
          SampleLoop { 0, 2 } },
        { "WAV, a loop past the last frame",
          wav (3, { smpl (60, 0, { { 0, 0, 3 } }) }),
          60,
          0,
          {},
          "its loop ends at frame 3, past the end of its audio (3 frames)" },
        { "WAV, a loop ending where it starts",
          wav (10, { smpl (60, 0, { { 0, 5, 5 } }) }),
          60,
          0,
          {},
          "its loop starts at frame 5 and ends at frame 5, not after it" },
        { "WAV, a loop ending before it starts",
          wav (10, { smpl (60, 0, { { 0, 6, 2 } }) }),
          60,
          0,
          {},
          "its loop starts at frame 6 and ends at frame 2, not after it" },
        { "WAV, a quarter of a semitone sharp", wav (3, { smpl (60, 0x40000000u) }), 60, -25 },
        { "WAV, half a cent rounds away from zero", wav (3, { smpl (60, 21474837u) }), 60, -1 },
        { "WAV, just under half a cent", wav (3, { smpl (60, 21474836u) }), 60, 0 },
        // More than half a semitone sharp is nearer the note above, tuned down from it; exactly
        // half stays on the chunk's note, and so does a sharp 127, which has no note above.
        { "WAV, the largest fraction", wav (3, { smpl (60, 0xffffffffu) }), 61, 0 },
        { "WAV, exactly half a semitone", wav (3, { smpl (60, 0x80000000u) }), 60, -50 },
        { "WAV, 51 cents sharp", wav (3, { smpl (60, 2190433321u) }), 61, 49 },
        { "WAV, an E recorded 11 cents flat", wav (3, { smpl (63, 3822520893u) }), 64, 11 },
        { "WAV, G9 90 cents sharp", wav (3, { smpl (127, 3865470566u) }), 127, -90 },
        { "WAV, inst's fine tune", wav (3, { wavInstrumentChunk (62, -7) }), 62, -7 },
        { "WAV, smpl and inst agreeing: smpl's tuning",
          wav (3, { wavInstrumentChunk (62, 30), smpl (62, 0x20000000u) }),
          62,
          -13 },
        // AIFF markers sit between frames: the loop's last frame is the one before its end.
        { "AIFF, a forward sustain loop",
          aiff (100, { aiffMarkerChunk ({ { 1, 10 }, { 2, 90 } }), aiffInstrumentChunk (60, 0, 1, 1, 2) }),
          60,
          0,
          SampleLoop { 10, 89 } },
        { "AIFF, markers in another order than their ids",
          aiff (100, { aiffMarkerChunk ({ { 7, 50 }, { 3, 5 } }), aiffInstrumentChunk (60, 0, 1, 3, 7) }),
          60,
          0,
          SampleLoop { 5, 49 } },
        { "AIFF, the loop's end marker after the last frame",
          aiff (100, { aiffMarkerChunk ({ { 1, 0 }, { 2, 100 } }), aiffInstrumentChunk (60, 0, 1, 1, 2) }),
          60,
          0,
          SampleLoop { 0, 99 } },
        { "AIFF, the end marker beyond the audio",
          aiff (100, { aiffMarkerChunk ({ { 1, 0 }, { 2, 101 } }), aiffInstrumentChunk (60, 0, 1, 1, 2) }),
          60,
          0,
          {},
          "its loop ends at frame 100, past the end of its audio (100 frames)" },
        { "AIFF, both markers at one place",
          aiff (100, { aiffMarkerChunk ({ { 1, 40 }, { 2, 40 } }), aiffInstrumentChunk (60, 0, 1, 1, 2) }),
          60,
          0,
          {},
          "its loop starts at frame 40 and ends at frame 39, not after it" },
        { "AIFF, a marker that is not there",
          aiff (100, { aiffMarkerChunk ({ { 1, 40 } }), aiffInstrumentChunk (60, 0, 1, 1, 2) }),
          60,
          0,
          {},
          "its sustain loop names marker 2, which is not in the file" },
        { "AIFF, a forward/backward loop",
          aiff (100, { aiffMarkerChunk ({ { 1, 10 }, { 2, 90 } }), aiffInstrumentChunk (60, 0, 2, 1, 2) }),
          60,
          0,
          {},
          {},
          "its sustain loop is a forward/backward loop, left out: only forward loops are kept" },
        { "AIFF, no sustain loop", aiff (100, { aiffInstrumentChunk (60, 0, 0, 0, 0) }), 60, 0 },
        { "AIFF, detune", aiff (3, { aiffInstrumentChunk (64, -12, 0, 0, 0) }), 64, -12 },
        // A FLAC file's kept smpl chunk, as a WAV file's, against the frames its STREAMINFO gives.
        { "FLAC, a kept loop and pitch fraction",
          flacKeeping ({ smpl (60, 0x40000000u, { { 2, 0, 5 }, { 0, 10, 99 } }) }, 100),
          60,
          -25,
          SampleLoop { 10, 99 } },
        { "FLAC, a loop past the last frame",
          flacKeeping ({ smpl (60, 0, { { 0, 0, 3 } }) }),
          60,
          0,
          {},
          "its loop ends at frame 3, past the end of its audio (3 frames)" },
    };

    for (auto& c : cases)
    {
        const auto read = readNoteFromBytes (c.bytes);
        EXPECT_TRUE (read.opened) << c.what;
        EXPECT_EQ (read.note.value_or (none), c.note) << c.what << ": " << wordsOf (read.problem);
        EXPECT_EQ (read.tuningCents, c.tuningCents) << c.what;
        EXPECT_EQ (read.loop.has_value(), c.loop.has_value()) << c.what;

        if (read.loop.has_value() && c.loop.has_value())
        {
            EXPECT_EQ (std::make_pair (read.loop->start, read.loop->end), std::make_pair (c.loop->start, c.loop->end))
                << c.what;
        }

        EXPECT_EQ (wordsOf (read.loopProblem), c.loopProblem) << c.what;
        EXPECT_EQ (wordsOf (read.loopLeftOut), c.loopLeftOut) << c.what;
    }
}

TEST (SampleFileNote, FindsBothRootsWhereSmplAndInstDisagree)
{
    // The framework's reader keeps the later chunk's note alone, in either order.
    for (const auto instFirst : { false, true })
    {
        const auto inst = wavInstrumentChunk (64), smpl = wavSamplerChunk (60);
        const auto bytes =
            wavFile ({ wavFormatChunk(), wavDataChunk (3), instFirst ? inst : smpl, instFirst ? smpl : inst });
        const auto read = readNoteFromBytes (bytes);
        EXPECT_TRUE (read.opened);
        EXPECT_FALSE (read.note.has_value()) << read.note.value_or (none);
        ASSERT_TRUE (read.hasDisagreeingRoots());
        EXPECT_EQ (read.problem->number, 60);
        EXPECT_EQ (read.problem->otherNumber, 64);
    }

    const auto agreeing = readNoteFromBytes (
        wavFile ({ wavFormatChunk(), wavDataChunk (3), wavInstrumentChunk (64), wavSamplerChunk (64) }));
    EXPECT_EQ (agreeing.note.value_or (none), 64);
    EXPECT_FALSE (agreeing.hasDisagreeingRoots());
}
