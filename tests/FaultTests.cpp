// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopedFaults.h"
#include "TestHelpers.h"

#include "engine/FolderJob.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace sorvane;

using Outcome = FolderOutcome::Kind;

TEST (Faults, FolderGoneOrReplacedAfterItWasChosenWritesNothing)
{
    ScopedTempFolder temp;
    const auto chosen = temp.makeFolder ("Chosen");
    createFiles (chosen, { "a.wav" });

    ASSERT_TRUE (chosen.moveFileTo (temp.get().getChildFile ("Renamed")));
    auto result = createPresetFile (chosen, 60, presetTemplateText);
    EXPECT_EQ (result.kind, Outcome::openFailed);
    EXPECT_EQ (result.failureReason, "No such file or directory");
    EXPECT_FALSE (chosen.exists());
    EXPECT_EQ (listFolder (temp.get().getChildFile ("Renamed")), juce::StringArray ("a.wav"));

    ASSERT_TRUE (chosen.replaceWithText ("a file where the folder was\n"));
    result = createPresetFile (chosen, 60, presetTemplateText);
    EXPECT_EQ (result.kind, Outcome::openFailed);
    EXPECT_EQ (result.failureReason, "Not a directory");
    EXPECT_EQ (readBytes (chosen), "a file where the folder was\r\n");
    EXPECT_EQ (listFolder (temp.get()), juce::StringArray ({ "Chosen", "Renamed" }));
}

// Symbolic links, which Windows lets only privileged users make.
#if JUCE_LINUX
TEST (Faults, FolderReachedThroughASymbolicLink)
{
    ScopedTempFolder temp;
    const auto real = temp.makeFolder ("Real");
    createFiles (real, { "b.wav", "a.wav" });
    const auto link = temp.get().getChildFile ("Linked");
    ASSERT_TRUE (real.createSymbolicLink (link, false));

    const auto result = createPresetFile (link, 60, presetTemplateText);
    ASSERT_EQ (result.kind, Outcome::written);
    EXPECT_EQ (result.numEntries, 2);

    // The preset is named after the folder as it was chosen, and lands in the real folder.
    EXPECT_EQ (listFolder (real), juce::StringArray ({ "Linked.dspreset", "a.wav", "b.wav" }));
    EXPECT_EQ (readSamplePaths (real.getChildFile ("Linked.dspreset")), juce::StringArray ({ "a.wav", "b.wav" }));
    EXPECT_TRUE (link.isSymbolicLink());
}
#endif

// Creates its files with POSIX calls, fast enough for a hundred thousand.
#if JUCE_LINUX
TEST (Faults, HundredThousandFilesFillTheNotesAboveTheStart)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Huge");
    const auto base = folder.getFullPathName().toStdString() + "/";

    for (int i = 0; i < 100000; ++i)
    {
        const auto fd = ::open ((base + "s" + std::to_string (100000 + i) + ".wav").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE (fd, 0);
        ::close (fd);
    }

    const auto result = createPresetFile (folder, 60, presetTemplateText);
    ASSERT_EQ (result.kind, Outcome::written);
    EXPECT_EQ (result.numEntries, 128 - 60);

    const auto paths = readSamplePaths (result.presetFile);
    ASSERT_EQ (paths.size(), 68);
    EXPECT_EQ (paths[0], "s100000.wav");
    EXPECT_EQ (paths[67], "s100067.wav");
}
#endif

// A folder's sync made to fail through the test program's own fsync(), as only Linux lets it be.
#if JUCE_LINUX
TEST (Faults, FolderSyncThatFailsAfterTheRenameIsAFailedWrite)
{
    struct Case
    {
        int syncError;
        Outcome expectedOutcome;
        const char* expectedReason;
    };

    // EINVAL is how a file system says it cannot sync folders at all: nothing more can be done.
    const Case cases[] = {
        { EIO,
          Outcome::writeFailed,
          "Input/output error when syncing the folder: the new preset is in place, but a power cut could still undo it" },
        { EINVAL, Outcome::written, "" },
    };

    for (auto& c : cases)
    {
        ScopedTempFolder temp;
        const auto piano = temp.makeFolder ("Piano");
        createFiles (piano, { "b.wav", "a.wav" });
        ASSERT_TRUE (piano.getChildFile ("Piano.dspreset").replaceWithText ("old\n"));

        const ScopedFailingFolderSync failing (c.syncError);
        const auto result = createPresetFile (piano, 60, presetTemplateText);
        EXPECT_EQ (failing.getNumFailedSyncs(), 1) << c.expectedReason;
        EXPECT_EQ (result.kind, c.expectedOutcome) << c.expectedReason;
        EXPECT_EQ (result.failureReason, c.expectedReason);

        // The rename has happened: the new preset is in place, and nothing else is left behind.
        EXPECT_EQ (readBytes (result.presetFile), readFixture ("two-samples.dspreset")) << c.expectedReason;
        EXPECT_EQ (listFolder (piano), juce::StringArray ({ "Piano.dspreset", "a.wav", "b.wav" }));
    }
}
#endif

// A directory read made to fail through the test program's own readdir(), as only Linux lets it be.
#if JUCE_LINUX
TEST (Faults, FolderReadThatFailsPartWayWritesNothing)
{
    // ".", "..", three samples and the old preset: six entries, then the read that ends the folder.
    constexpr int numReads = 7;

    for (const bool hasOldPreset : { true, false })
    {
        for (int entriesBefore = 0; entriesBefore <= numReads; ++entriesBefore)
        {
            ScopedTempFolder temp;
            const auto piano = temp.makeFolder ("Piano");
            createFiles (piano, { "c.wav", "a.wav", "b.wav" });
            const auto preset = piano.getChildFile ("Piano.dspreset");

            if (hasOldPreset)
            {
                ASSERT_TRUE (preset.replaceWithText ("old\n"));
            }

            const ScopedFailingDirectoryRead failing (entriesBefore, EIO);
            const auto result = createPresetFile (piano, 60, presetTemplateText);
            const auto where = "after " + std::to_string (entriesBefore) + " entries, "
                               + (hasOldPreset ? "with" : "without") + " an old preset";

            if (! failing.hasFailed())
            {
                // Every read went through: the folder was read to its end.
                EXPECT_GE (entriesBefore, numReads - (hasOldPreset ? 0 : 1)) << where;
                EXPECT_EQ (result.kind, Outcome::written) << where;
                EXPECT_EQ (readSamplePaths (preset), juce::StringArray ({ "a.wav", "b.wav", "c.wav" })) << where;
                continue;
            }

            EXPECT_EQ (result.kind, Outcome::readFailed) << where;
            EXPECT_EQ (result.failureReason, "Input/output error") << where;
            EXPECT_EQ (preset.existsAsFile(), hasOldPreset) << where;

            if (hasOldPreset)
            {
                EXPECT_EQ (readBytes (preset), "old\r\n") << where;
            }

            auto expected = juce::StringArray ({ "a.wav", "b.wav", "c.wav" });

            if (hasOldPreset)
                expected.insert (0, "Piano.dspreset");

            EXPECT_EQ (listFolder (piano), expected) << where;
        }
    }
}
#endif

TEST (Faults, TopFolderOfADriveIsRefusedForItHasNoName)
{
    const auto top = juce::File::getCurrentWorkingDirectory().getChildFile ("/");
    ASSERT_TRUE (isVolumeTop (top)) << top.getFullPathName();
    EXPECT_FALSE (isVolumeTop (juce::File::getCurrentWorkingDirectory()))
        << juce::File::getCurrentWorkingDirectory().getFullPathName();

    const auto result = createPresetFile (top, 60, presetTemplateText);
    EXPECT_EQ (result.kind, Outcome::noFolderName);
    EXPECT_TRUE (result.failureReason.isEmpty()) << result.failureReason;
    EXPECT_FALSE (top.getChildFile (".dspreset").exists());
}
