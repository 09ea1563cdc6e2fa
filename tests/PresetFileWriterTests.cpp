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
