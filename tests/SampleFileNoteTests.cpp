#include "SampleFileBytes.h"
#include "TestHelpers.h"

#include "preset/SampleFileNote.h"

#include <gtest/gtest.h>

using namespace SampleFileBytes;

namespace
{
    constexpr int none = -1;

    FileNote readNoteFromBytes (const std::string& bytes)
    {
        return readSampleFileNote (std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true));
    }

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
        { "WAV, odd data length, padded", wavFile ({ wavFormatChunk(), riffChunk ("data", std::string (3, '\0')), wavSamplerChunk (61) }), 61 },
        { "WAV, unknown chunks around", wavFile ({ riffChunk ("JUNK", std::string (9, 'x')), wavFormatChunk(), wavDataChunk (2), riffChunk ("LIST", "INFOINAM" + littleEndian (2, 4) + "x"), wavSamplerChunk (70) }), 70 },
        { "AIFF, INST after the sound", aiffWithNote (62), 62 },
        { "AIFF, a category chunk too short for its tags", aiffFile ({ aiffCommonChunk (3), aiffChunk ("cate", std::string (6, 'x')), aiffSoundChunk (3), aiffInstrumentChunk (63) }), 63 },
        { "WAV, deeply nested iXML", wavFile ({ wavFormatChunk(), riffChunk ("iXML", juce::String ("<a>").repeatedString ("<a>", 100000).toStdString()), wavDataChunk (3), wavSamplerChunk (64) }), 64 },
        { "WAV without a note", wavWithout, none, "no note in the file (no smpl or inst chunk)" },
        { "AIFF without a note", aiffFile ({ aiffCommonChunk (3), aiffSoundChunk (3) }), none, "no note in the file (no smpl or inst chunk)" },
        { "WAV, note 200", wavWithNote (200), none, "the note in the file, 200, is outside MIDI notes 0 to 127" },
        { "WAV, note 2^32 - 1", wavWithNote (0xffffffff), none, "the note in the file, 4294967295, is outside MIDI notes 0 to 127" },
        { "AIFF, base note 128", aiffWithNote (128), none, "the note in the file, -128, is outside MIDI notes 0 to 127" },
    };

    for (auto& c : cases)
    {
        const auto note = readNoteFromBytes (c.bytes);
        EXPECT_TRUE (note.opened) << c.what;
        EXPECT_EQ (note.note.value_or (none), c.note) << c.what;
        EXPECT_EQ (note.problem, c.problem) << c.what;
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
        { "an AIFF cut inside its common chunk", aiffWithNote (60).substr (0, 24), "its COMM chunk runs past the end of the file" },
        { "no format chunk", wavFile ({ wavDataChunk (3), wavSamplerChunk (48) }), cannotRead },
        { "smpl claiming 4 GiB", wavFile ({ wavFormatChunk(), wavDataChunk (3), riffChunk ("smpl", samplerBody, 0xfffffff0u) }), "its smpl chunk runs past the end of the file" },
        { "smpl cut short by the end", valid.substr (0, valid.size() - 8), "its smpl chunk runs past the end of the file" },
        { "smpl too short for its note", wavFile ({ wavFormatChunk(), wavDataChunk (3), riffChunk ("smpl", std::string (8, '\0')) }), "its smpl chunk is too short to hold a note" },
        { "a chunk id of control characters", wavFile ({ wavFormatChunk(), riffChunk ("\r\n\x01\xff", "", 100) }), "its 0x0d0a01ff chunk runs past the end of the file" },
        { "AIFF comments counted beyond their chunk", aiffFile ({ aiffCommonChunk (2), aiffChunk ("COMT", bigEndian (65535, 2) + std::string (8, '\0')), aiffInstrumentChunk (60) }), "its COMT chunk counts more entries than it holds" },
        { "AIFF INST claiming 2 GiB", aiffFile ({ aiffCommonChunk (3), aiffSoundChunk (3), "INST" + bigEndian (0x7fffffff, 4) }), "its INST chunk runs past the end of the file" },
    };

    for (auto& c : cases)
    {
        const auto note = readNoteFromBytes (c.bytes);
        EXPECT_FALSE (note.note.has_value()) << c.what;
        EXPECT_EQ (note.problem, c.problem) << c.what;
    }

    // The same through a file on disk, and a file that cannot be opened at all.
    ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("Kick.wav");
    writeBytes (file, valid);
    EXPECT_EQ (readSampleFileNote (file).note.value_or (none), 48);
    const auto missing = readSampleFileNote (temp.get().getChildFile ("missing.wav")).problem;
    EXPECT_TRUE (missing.startsWith ("cannot be read: ") && missing.length() > 16 && ! missing.containsAnyOf ("\r\n")) << missing;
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
    EXPECT_EQ (readSampleFileNote (file).note.value_or (none), 43);

    // A chunk that would have the reader read on to the end of the file (a label of length 0
    // inside the list that takes up the rest) is stopped after a bounded read and refused.
    const auto labelList = "adtl" + std::string ("labl") + littleEndian (0, 4);
    const auto listHeader = wavFile ({ wavFormatChunk(), riffChunk ("data", std::string (2, '\0')) }) + "LIST" + littleEndian (dataSize, 4) + labelList;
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

    EXPECT_EQ (readSampleFileNote (hostile).problem, "its chunks hold more than 16 MiB before the note");
}
