// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopedFaults.h"
#include "TestHelpers.h"

#include "files/PresetFileWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sorvane;

namespace
{
    const juce::String sampleText (juce::CharPointer_UTF8 ("<a>\n  caf\xc3\xa9 \xf0\x9f\x8e\xb9\r\n\n</a>\n"));

#if JUCE_LINUX
    juce::String bigText()
    {
        juce::String text;

        for (int i = 0; i < 2000; ++i)
            text << "line " << i << " of a long document\n";

        return text;
    }
#endif
} // namespace

TEST (PresetFileWriter, LineFeedsBecomeCrLfAndNothingElseChanges)
{
    struct Case
    {
        const char* text;
        std::string expected;
    };

    const Case cases[] = {
        { "", "" },
        { "a\nb", "a\r\nb" },
        { "\n\n", "\r\n\r\n" },
        { "a\r\nb", "a\r\nb" },
        { "a\rb\n", "a\rb\r\n" },
        { "\xc3\xa9\n", "\xc3\xa9\r\n" },
    };

    for (auto& c : cases)
        EXPECT_EQ (toBytes (toCrLfUtf8 (juce::String (juce::CharPointer_UTF8 (c.text)))), c.expected) << c.text;
}

TEST (PresetFileWriter, WritesTheBytesTheFrameworkWouldWrite)
{
    ScopedTempFolder folder;
    const auto ours = folder.get().getChildFile ("ours.dspreset");
    const auto framework = folder.get().getChildFile ("framework.dspreset");

    ASSERT_TRUE (replaceFileWithText (ours, sampleText));
    ASSERT_TRUE (framework.replaceWithText (sampleText));

    EXPECT_EQ (readBytes (ours), readBytes (framework));
    EXPECT_EQ (readBytes (ours).substr (0, 3), "<a>"); // no byte-order mark
    EXPECT_EQ (listFolder (folder.get()), juce::StringArray ({ "framework.dspreset", "ours.dspreset" }));
}

TEST (PresetFileWriter, ReplacesAnExistingFileInPlace)
{
    ScopedTempFolder folder;
    const auto target = folder.get().getChildFile ("Piano.dspreset");
    ASSERT_TRUE (target.replaceWithText ("old content that is longer than the new one\n"));

    ASSERT_TRUE (replaceFileWithText (target, "new\n"));
    EXPECT_EQ (readBytes (target), "new\r\n");
    EXPECT_EQ (listFolder (folder.get()), juce::StringArray ("Piano.dspreset"));
}

TEST (PresetFileWriter, RefusesWhenTheNameIsTakenByADirectory)
{
    ScopedTempFolder folder;
    const auto target = folder.makeFolder ("Piano.dspreset");

    EXPECT_EQ (replaceFileWithText (target, sampleText).getErrorMessage(), "Is a directory");
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (listFolder (folder.get()), juce::StringArray ("Piano.dspreset"));
}

// Folder permissions and other users, as POSIX has them.
#if JUCE_LINUX
TEST (PresetFileWriter, ReadOnlyFolderKeepsTheOldFile)
{
    ScopedTempFolder folder;
    const auto target = folder.get().getChildFile ("Piano.dspreset");
    ASSERT_TRUE (target.replaceWithText ("old\n"));
    ASSERT_EQ (::chmod (folder.get().getFullPathName().toRawUTF8(), 0555), 0);

    EXPECT_TRUE (runAsUnprivilegedUser (
        [&] { return replaceFileWithText (target, sampleText).getErrorMessage() == "Permission denied"; }));
    EXPECT_EQ (readBytes (target), "old\r\n");
    EXPECT_EQ (listFolder (folder.get()), juce::StringArray ("Piano.dspreset"));
}
#endif

// A small volume of its own: a tmpfs mounted for the test.
#if JUCE_LINUX
TEST (PresetFileWriter, FullVolumeKeepsTheOldFileAndLeavesNoTemporary)
{
    ScopedSmallVolume volume (64);

    if (! volume.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";

    const auto target = volume.get().getChildFile ("Piano.dspreset");
    ASSERT_TRUE (replaceFileWithText (target, "old\n"));
    volume.fillUp();

    EXPECT_EQ (replaceFileWithText (target, bigText()).getErrorMessage(), "No space left on device");
    EXPECT_EQ (readBytes (target), "old\r\n");
    EXPECT_EQ (listFolder (volume.get()), juce::StringArray ({ "Piano.dspreset", "filler" }));

    // The framework's own call reports success here and leaves an empty file behind.
    volume.get().getChildFile ("filler").deleteFile();
    volume.fillUp();
    EXPECT_EQ (replaceFileWithText (target, "x\n").getErrorMessage(), "No space left on device")
        << "a volume with no room left at all";
    EXPECT_EQ (readBytes (target), "old\r\n");
}
#endif

TEST (PresetFileWriter, LongNamesStillGetATemporaryFile)
{
    ScopedTempFolder folder;

    for (auto length : { 200, 236, 246 })
    {
        const auto target = folder.get().getChildFile (
            juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), length / 2) + ".dspreset");
        EXPECT_TRUE (replaceFileWithText (target, "new\n")) << length;
        EXPECT_EQ (readBytes (target), "new\r\n");
        EXPECT_TRUE (target.deleteFile());
        EXPECT_TRUE (listFolder (folder.get()).isEmpty());
    }
}

namespace
{
    // Many files, enough to be written by several threads, each with bytes of its own; the
    // first few have older files under their names.
    std::vector<FileToWrite> manyFiles (const juce::File& folder, int numFiles, size_t numBytes)
    {
        std::vector<FileToWrite> files;

        for (int i = 0; i < numFiles; ++i)
        {
            const auto target = folder.getChildFile ("sample " + juce::String (i) + ".wav");

            if (i < 3)
            {
                EXPECT_TRUE (target.replaceWithText ("old " + juce::String (i)));
            }

            files.push_back ({ target,
                               [i, numBytes] (juce::OutputStream& out)
                               {
                                   const std::string bytes (numBytes, (char) ('a' + i % 26));
                                   out.write (bytes.data(), bytes.size());
                                   return juce::Result::ok();
                               } });
        }

        return files;
    }
} // namespace

// Many files written together: each holds its whole bytes under its name and nothing else is
// left in the folder; the same files again replace the older ones.
TEST (PresetFileWriter, ManyFilesTogetherEachHoldTheirBytesAndLeaveNothingElse)
{
    ScopedTempFolder folder;
    const auto files = manyFiles (folder.get(), 60, 5000);
    const auto written = replaceFilesWith (files);
    ASSERT_TRUE (written.result) << written.result.getErrorMessage();
    EXPECT_EQ (written.numInPlace, files.size());
    EXPECT_EQ (listFolder (folder.get()).size(), 60);

    for (int i = 0; i < 60; ++i)
        EXPECT_EQ (readBytes (files[(size_t) i].target), std::string (5000, (char) ('a' + i % 26))) << i;

    EXPECT_TRUE (replaceFilesWith (files).result);
    EXPECT_EQ (listFolder (folder.get()).size(), 60);
}

#if JUCE_LINUX
// A volume that fills up part way through writes none of the files, keeps the older ones and
// leaves no temporary file, whichever thread met the full disk; a folder that cannot be synced
// afterwards leaves the new files in place and says so.
TEST (PresetFileWriter, ManyFilesOnAFullVolumeReplaceNoneAndLeaveNoTemporary)
{
    ScopedSmallVolume volume (256);

    if (! volume.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";

    const auto files = manyFiles (volume.get(), 60, 8192);
    const auto written = replaceFilesWith (files);
    EXPECT_NE (written.result.getErrorMessage().indexOf (": No space left on device"), -1)
        << written.result.getErrorMessage();
    EXPECT_EQ (written.numInPlace, 0u);
    EXPECT_EQ (listFolder (volume.get()), juce::StringArray ({ "sample 0.wav", "sample 1.wav", "sample 2.wav" }));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (readBytes (files[(size_t) i].target), "old " + std::to_string (i));

    ScopedTempFolder folder;
    const auto synced = manyFiles (folder.get(), 40, 100);
    const ScopedFailingFolderSync failing (EIO);
    const auto unsynced = replaceFilesWith (synced);
    EXPECT_TRUE (unsynced.result.getErrorMessage().endsWith (
        "Input/output error when syncing the folder: the new files are in place, but a power cut could still undo it"))
        << unsynced.result.getErrorMessage();
    EXPECT_EQ (unsynced.numInPlace, synced.size());
    EXPECT_EQ (readBytes (synced.back().target), std::string (100, (char) ('a' + 39 % 26)));
}
#endif
