// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopedFaults.h"
#include "TestHelpers.h"

#include "engine/FolderJob.h"
#include "files/SampleNames.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sorvane;

namespace
{
    using Outcome = FolderOutcome::Kind;

    juce::StringArray sortedNames (const juce::File& folder)
    {
        juce::StringArray names;

        for (auto& path : readFolderContents (folder).samplePaths)
            names.add (path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false));

        return names;
    }

    juce::StringArray namesInFolderWith (const juce::StringArray& files)
    {
        ScopedTempFolder folder;
        createFiles (folder.get(), files);
        return sortedNames (folder.get());
    }
} // namespace

TEST (PresetGeneration, PianoExampleIsWrittenByteForByte)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    createFiles (piano, { "b.wav", "a.wav" });

    const auto result = createPresetFile (piano, 60, presetTemplateText);
    EXPECT_EQ (result.kind, Outcome::written);
    EXPECT_EQ (result.numEntries, 2);
    EXPECT_EQ (result.presetFile, piano.getChildFile ("Piano.dspreset"));

    const auto bytes = readBytes (result.presetFile);
    EXPECT_EQ (bytes.size(), (size_t) 2522);
    EXPECT_EQ (bytes, readFixture ("two-samples.dspreset"));
    EXPECT_EQ (listFolder (piano), juce::StringArray ({ "Piano.dspreset", "a.wav", "b.wav" }));
}

TEST (PresetGeneration, OrdersByCodePointNotByNumberOrCase)
{
    struct Case
    {
        juce::StringArray files, expected;
    };

    const Case cases[] = {
        { { "alto.wav", "Cello.aif", "Bass.wav" }, { "Bass.wav", "Cello.aif", "alto.wav" } },
        { { "9.wav", "2.wav", "10.wav" }, { "10.wav", "2.wav", "9.wav" } },
        { { "a.wav", "._a.wav" }, { "._a.wav", "a.wav" } },
        { { "b.wav", "a b.wav", "a.wav", "a-b.wav" }, { "a b.wav", "a-b.wav", "a.wav", "b.wav" } },
    };

    for (auto& c : cases)
        EXPECT_EQ (namesInFolderWith (c.files), c.expected) << c.files.joinIntoString (", ");
}

TEST (PresetGeneration, ListsOnlyAudioFilesDirectlyInTheFolder)
{
    ScopedTempFolder folder;
    createFiles (
        folder.get(),
        { "KICK.WAV", "pad.Aiff", "snare.AIF", ".hidden.wav", "x.wave", "x.aifc", "x.mp3", "wav", "x.wav.txt" });
    folder.makeFolder ("y.wav");
    createFiles (folder.makeFolder ("sub"), { "inner.wav" });

    EXPECT_EQ (sortedNames (folder.get()), juce::StringArray ({ ".hidden.wav", "KICK.WAV", "pad.Aiff", "snare.AIF" }));
}

TEST (PresetGeneration, ListingKeepsTheFirstFilesInOrderWhateverTheLimit)
{
    ScopedTempFolder folder;
    juce::StringArray expected;

    for (int i = 0; i < 300; ++i)
        expected.add ("n" + juce::String (i).paddedLeft ('0', 3) + (i % 2 == 0 ? ".wav" : ".aif"));

    createFiles (folder.get(), expected);
    expected.sort (false);

    // Sorting before every file, and never to take a file's place among the first.
    folder.makeFolder ("0 folder.wav");
#if JUCE_LINUX
    ASSERT_TRUE (folder.get()
                     .getChildFile ("0 folder.wav")
                     .createSymbolicLink (folder.get().getChildFile ("0 link.wav"), false));
    createFileWithRawName (folder.get(), "0 bad\xff.wav");
#endif

    for (int limit : { 0, 1, 5, 64, 100, 299, 300, 1000 })
    {
        juce::StringArray names;

        for (auto& path : readFolderContents (folder.get(), limit).samplePaths)
            names.add (path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false));

        auto firstExpected = expected;
        firstExpected.removeRange (limit, firstExpected.size());
        EXPECT_EQ (names, firstExpected) << "limit " << limit;
    }
}

// Symbolic links, which Windows lets only privileged users make.
#if JUCE_LINUX
TEST (PresetGeneration, LinkedFilesCountAndLinkedFoldersDoNot)
{
    ScopedTempFolder folder;
    createFiles (folder.get(), { "real.wav" });
    folder.makeFolder ("dir");
    ASSERT_TRUE (
        folder.get().getChildFile ("real.wav").createSymbolicLink (folder.get().getChildFile ("link.wav"), false));
    ASSERT_TRUE (
        folder.get().getChildFile ("dir").createSymbolicLink (folder.get().getChildFile ("dirlink.wav"), false));

    EXPECT_EQ (sortedNames (folder.get()), juce::StringArray ({ "link.wav", "real.wav" }));
}
#endif

// Names as raw bytes, which need not be UTF-8 on Linux; Windows names are always UTF-16.
#if JUCE_LINUX
TEST (PresetGeneration, LeavesOutNamesThatXmlCannotCarry)
{
    ScopedTempFolder folder;
    createFiles (folder.get(), { "good.wav" });

    for (auto* raw : { "bell\x07.wav",
                       "nul\x01.wav",
                       "bad\xff.wav",
                       "overlong\xc1\x81\xc1\x81\xc1\x81\xc1\x81.wav",
                       "surrogate\xed\xa0\x80.wav",
                       "cut\xe2\x82.wav",
                       "nonchar\xef\xbf\xbe.wav" })
        createFileWithRawName (folder.get(), raw);

    createFileWithRawName (folder.get(), "tab\tline\nfeed\r.wav");
    createFileWithRawName (folder.get(), "caf\xc3\xa9 \xf0\x9f\x8e\xb9.wav");

    juce::StringArray expected;
    expected.add (juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xf0\x9f\x8e\xb9.wav")));
    expected.add ("good.wav");
    expected.add ("tab\tline\nfeed\r.wav");
    EXPECT_EQ (sortedNames (folder.get()), expected);
}
#endif

TEST (PresetGeneration, XmlNameCheck)
{
    struct Case
    {
        std::string bytes;
        bool expected;
    };

    const Case cases[] = {
        { "plain.wav", true },
        { "\t\n\r", true },
        { "\x7f\xc2\x80", true }, // DEL and C1 controls are XML characters
        { "\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbd", true }, // U+D7FF, U+E000, U+FFFD
        { "\xf4\x8f\xbf\xbf", true }, // U+10FFFF
        { std::string ("a\0b", 3), false },
        { "\x1f", false },
        { "\xef\xbf\xbf", false }, // U+FFFF
        { "\xf4\x90\x80\x80", false }, // above U+10FFFF
        { "\xe0\x80\x80", false }, // overlong
        { "\xc2", false }, // cut short
        { "\x80", false }, // stray continuation byte
    };

    for (auto& c : cases)
        EXPECT_EQ (isXmlCompatibleName (c.bytes.data(), c.bytes.size()), c.expected) << c.bytes;
}

TEST (PresetGeneration, StartNoteDecidesHowManyEntries)
{
    struct Case
    {
        int numFiles, startNote, expectedEntries;
        const char* lastPath;
    };

    const Case cases[] = {
        { 3, 0, 3, "2.wav" },
        { 10, 120, 8, "7.wav" },
        { 3, 127, 1, "0.wav" },
        { 3, 128, 0, nullptr },
    };

    for (auto& c : cases)
    {
        ScopedTempFolder folder;

        for (int i = 0; i < c.numFiles; ++i)
            createFiles (folder.get(), juce::StringArray (juce::String (i) + ".wav"));

        const auto result = createPresetFile (folder.get(), c.startNote, presetTemplateText);
        EXPECT_EQ (result.kind, Outcome::written);
        EXPECT_EQ (result.numEntries, c.expectedEntries) << c.numFiles << " files from " << c.startNote;

        const auto paths = readSamplePaths (result.presetFile);
        EXPECT_EQ (paths.size(), c.expectedEntries);

        if (c.lastPath != nullptr)
            EXPECT_EQ (paths[paths.size() - 1], c.lastPath);
        else
            EXPECT_TRUE (juce::String (readBytes (result.presetFile)).contains ("  <group />\r\n\r\n</groups>"));
    }
}

TEST (PresetGeneration, NothingFoundWritesNothing)
{
    ScopedTempFolder temp;
    const auto onlyPreset = temp.makeFolder ("Drums");
    createFiles (onlyPreset, { "Drums.dspreset", "notes.txt" });
    const auto empty = temp.makeFolder ("Empty");
    const auto missing = temp.get().getChildFile ("Missing");
    const auto aFile = temp.get().getChildFile ("file.wav");
    aFile.create();

    for (auto& folder : { onlyPreset, empty, missing, aFile })
    {
        const auto before = listFolder (folder);
        const auto result = createPresetFile (folder, 60, presetTemplateText);
        // A folder that could not be opened says so, with its reason; an empty one simply has no samples.
        EXPECT_EQ (result.kind, folder.isDirectory() ? Outcome::noAudioFiles : Outcome::openFailed)
            << folder.getFullPathName();
        EXPECT_EQ (result.failureReason.isEmpty(), folder.isDirectory()) << folder.getFullPathName();
        EXPECT_EQ (listFolder (folder), before);
    }

    EXPECT_FALSE (missing.exists());
    EXPECT_TRUE (aFile.existsAsFile());
}

TEST (PresetGeneration, RunningTwiceGivesTheSameFile)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Strings");
    createFiles (folder, { "violin.wav", "cello.aiff" });

    const auto first = createPresetFile (folder, 48, presetTemplateText);
    const auto firstBytes = readBytes (first.presetFile);
    const auto second = createPresetFile (folder, 48, presetTemplateText);

    EXPECT_EQ (second.kind, Outcome::written);
    EXPECT_EQ (second.numEntries, 2);
    EXPECT_EQ (readBytes (second.presetFile), firstBytes);
    EXPECT_EQ (listFolder (folder), juce::StringArray ({ "Strings.dspreset", "cello.aiff", "violin.wav" }));
}

TEST (PresetGeneration, DirectoryInThePresetsPlaceIsAFailedWrite)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Piano");
    createFiles (folder, { "a.wav" });
    folder.getChildFile ("Piano.dspreset").createDirectory();

    const auto result = createPresetFile (folder, 60, presetTemplateText);
    EXPECT_EQ (result.kind, Outcome::writeFailed);
    EXPECT_TRUE (result.presetFile.isDirectory());
    EXPECT_EQ (listFolder (folder), juce::StringArray ({ "Piano.dspreset", "a.wav" }));
}

TEST (PresetGeneration, AwkwardNamesReadBackExactly)
{
    ScopedTempFolder temp;
#if JUCE_WINDOWS
    // Windows keeps <, >, double quotes and control characters out of names.
    const auto folder = temp.makeFolder (juce::String (juce::CharPointer_UTF8 ("Fl\xc3\xbcgel & Co (1)")));
    const juce::StringArray names { "a&b.wav",
                                    "semi;colon $HOME %PATH%.wav",
                                    "it's.wav",
                                    " leading and trailing .wav",
                                    juce::String (juce::CharPointer_UTF8 (
                                        "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb9.wav")) };
#else
    const auto folder = temp.makeFolder (juce::String (juce::CharPointer_UTF8 ("Fl\xc3\xbcgel & \"Co\" <1>")));
    const juce::StringArray names { "a&b.wav",
                                    "<lt>.wav",
                                    "say \"hi\".wav",
                                    "it's.wav",
                                    " leading and trailing .wav",
                                    "tab\there.wav",
                                    juce::String (juce::CharPointer_UTF8 (
                                        "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb9.wav")) };
#endif
    createFiles (folder, names);

    auto expected = names;
    expected.sort (false);

    const auto result = createPresetFile (folder, 60, presetTemplateText);
    ASSERT_EQ (result.kind, Outcome::written);
    EXPECT_EQ (result.presetFile.getFileName(), folder.getFileName() + ".dspreset");
    EXPECT_EQ (readSamplePaths (result.presetFile), expected);
}

// Folder permissions and other users, as POSIX has them.
#if JUCE_LINUX
TEST (PresetGeneration, ReadOnlyFolderIsAFailedWriteThatKeepsTheOldPreset)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Piano");
    createFiles (folder, { "a.wav" });
    const auto preset = folder.getChildFile ("Piano.dspreset");
    ASSERT_TRUE (preset.replaceWithText ("old\n"));
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    EXPECT_TRUE (runAsUnprivilegedUser (
        [&] { return createPresetFile (folder, 60, presetTemplateText).kind == Outcome::writeFailed; }));
    EXPECT_EQ (readBytes (preset), "old\r\n");
    EXPECT_EQ (listFolder (folder), juce::StringArray ({ "Piano.dspreset", "a.wav" }));
}
#endif
