// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalBoxWatcher.h"
#include "ScopedFaults.h"
#include "TestHelpers.h"

#include "dialog/GeneratePreset.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace sorvane;

namespace
{
    // What one call of generatePreset() showed and started, gathered by runGeneratePreset() and
    // judged by the two expect functions below.
    struct Run
    {
        std::vector<ModalBoxWatcher::Box> boxes;
        bool openerRanBeforeBoxClosed = false;
        bool opened = false;
        std::vector<std::string> openerArguments;
    };

    // Runs generatePreset() with a stub in place of the real opener and a watcher for its message
    // boxes. expectOpened checks nothing: it only picks how long to wait for the opener, shorter
    // where none should come, since that wait has to run out. Callers test Run::opened themselves.
    Run runGeneratePreset (const juce::File& folder, int startNote, bool expectOpened = true)
    {
        ScopedStubbedOpener opener;
        Run run;
        // Asks at each box whether the opener has already run. A later box overwrites the answer
        // of an earlier one, so the flag speaks for a single box, which expectSingleBox() makes
        // sure of. The callback holds references to opener and run, so the watcher is declared
        // after both and goes first.
        ModalBoxWatcher watcher ([&] (const ModalBoxWatcher::Box&) { run.openerRanBeforeBoxClosed = opener.hasRun(); });

        generatePreset (folder, startNote, presetTemplateText);

        run.boxes = watcher.getBoxes();
        run.openerArguments = opener.waitForArguments (run.opened, expectOpened ? 5000 : 500);
        return run;
    }

    void expectSingleBox (const Run& run, juce::MessageBoxIconType icon, const juce::String& message)
    {
        // Guards the boxes[0] below. A failed ASSERT leaves only this function, so the calling
        // test carries on with its own checks.
        ASSERT_EQ (run.boxes.size(), (size_t) 1);
        EXPECT_EQ (run.boxes[0].icon, icon);
        EXPECT_EQ (run.boxes[0].title, "Sorvane");
        EXPECT_EQ (run.boxes[0].message, message);
        EXPECT_EQ (run.boxes[0].buttons, juce::StringArray ("OK"));
        EXPECT_FALSE (run.openerRanBeforeBoxClosed);
    }

    void expectOpened (const Run& run, const juce::File& folder)
    {
        EXPECT_TRUE (run.opened);
        EXPECT_EQ (run.openerArguments, std::vector<std::string> { folder.getFullPathName().toStdString() });
    }
} // namespace

TEST (GeneratePreset, ReportsTheCountThenOpensTheFolder)
{
    struct Case
    {
        juce::StringArray files;
        int startNote;
        const char* message;
    };

    // The count is the smaller of the number of files and the notes left up to 127. From 127 there
    // is one note, so three files give 1. From 128 there are none, and a preset with 0 samples is
    // still written and reported as created.
    const Case cases[] = {
        { { "a.wav", "b.wav" }, 60, "Created preset with 2 samples." },
        { { "only.aif" }, 60, "Created preset with 1 samples." },
        { { "a.wav", "b.wav", "c.wav" }, 127, "Created preset with 1 samples." },
        { { "a.wav" }, 128, "Created preset with 0 samples." },
    };

    for (auto& c : cases)
    {
        ScopedTempFolder temp;
        const auto piano = temp.makeFolder ("Piano");
        createFiles (piano, c.files);

        const auto run = runGeneratePreset (piano, c.startNote);
        expectSingleBox (run, juce::MessageBoxIconType::InfoIcon, c.message);
        expectOpened (run, piano);
        EXPECT_TRUE (piano.getChildFile ("Piano.dspreset").existsAsFile());
    }
}

TEST (GeneratePreset, PianoExampleOnDisk)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    createFiles (piano, { "a.wav", "b.wav" });

    runGeneratePreset (piano, 60);
    EXPECT_EQ (readBytes (piano.getChildFile ("Piano.dspreset")), readFixture ("two-samples.dspreset"));
}

TEST (GeneratePreset, NothingFoundWarnsAndOpensNothing)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Notes");
    createFiles (folder, { "readme.txt" });

    // No opener is expected, so the short wait is enough.
    const auto run = runGeneratePreset (folder, 60, false);
    expectSingleBox (run, juce::MessageBoxIconType::WarningIcon, "No audio files (WAV or AIF) found in this folder.");
    EXPECT_FALSE (run.opened);
    EXPECT_EQ (listFolder (folder), juce::StringArray ("readme.txt"));
}

#if JUCE_LINUX
TEST (GeneratePreset, FolderReadThatFailsPartWayWarnsWithTheReasonAndKeepsTheOldPreset)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    createFiles (piano, { "a.wav", "b.wav" });
    const auto preset = piano.getChildFile ("Piano.dspreset");
    ASSERT_TRUE (preset.replaceWithText ("old\n"));

    // The folder has five entries: ".", "..", two samples and the old preset. Failing after three
    // is therefore part way through, in whatever order they are read.
    const ScopedFailingDirectoryRead failing (3, EIO);
    const auto run = runGeneratePreset (piano, 60);
    // Without this, a fault that was not reached would show up only as a puzzling message in the
    // box.
    EXPECT_TRUE (failing.hasFailed());

    expectSingleBox (run,
                     juce::MessageBoxIconType::WarningIcon,
                     "Could not read the folder " + piano.getFullPathName() + ".\n\nInput/output error.");
    // replaceWithText() turns "\n" into CR LF by default, so this is the old file unchanged.
    EXPECT_EQ (readBytes (preset), "old\r\n");
    EXPECT_EQ (listFolder (piano), juce::StringArray ({ "Piano.dspreset", "a.wav", "b.wav" }));
}
#endif

TEST (GeneratePreset, TopFolderOfADriveIsRefusedAndOpensNothing)
{
    // getChildFile() takes an absolute path as it is, so on Linux this is the root folder wherever
    // the tests run.
    const auto top = juce::File::getCurrentWorkingDirectory().getChildFile ("/");
    const auto run = runGeneratePreset (top, 60, false);
    expectSingleBox (run,
                     juce::MessageBoxIconType::WarningIcon,
                     "Could not make a preset in " + top.getFullPathName()
                         + ".\n\nThe top folder of a drive has no name to give its preset. Choose a folder inside it.");
    EXPECT_FALSE (run.opened);
}

TEST (GeneratePreset, FailedWriteWarnsKeepsTheOldPresetAndStillOpens)
{
    ScopedTempFolder temp;
    const auto blocked = temp.makeFolder ("Blocked");
    createFiles (blocked, { "a.wav" });
    // A folder in the preset's place makes the write fail for every user, root included, since a
    // file cannot be renamed over a folder. Taking away write permission would not stop root.
    blocked.getChildFile ("Blocked.dspreset").createDirectory();

    auto run = runGeneratePreset (blocked, 60);
    expectSingleBox (run,
                     juce::MessageBoxIconType::WarningIcon,
                     "Could not write the preset file " + blocked.getChildFile ("Blocked.dspreset").getFullPathName()
                         + ".\n\nIs a directory.");
    expectOpened (run, blocked);
    // The folder in the way is still there, and no half-written file was left beside it.
    EXPECT_EQ (listFolder (blocked), juce::StringArray ({ "Blocked.dspreset", "a.wav" }));

    ScopedSmallVolume volume (64);

    // The half above has already been checked by now. Skipping leaves out only the full volume.
    if (! volume.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";

    const auto full = volume.get().getChildFile ("Full");
    full.createDirectory();
    juce::StringArray manyNames;

    // 128 files from start note 0 give every note from 0 to 127 a sample, and the long names make
    // the preset larger still, so it needs more room than the full volume has.
    for (int i = 0; i < 128; ++i)
        manyNames.add ("a sample with a rather long name number " + juce::String (i) + ".wav");

    createFiles (full, manyNames);
    const auto preset = full.getChildFile ("Full.dspreset");
    ASSERT_TRUE (preset.replaceWithText ("old preset\n"));
    // The samples, the old preset and this list all have to come before fillUp(), after which
    // there is no room to make them. The list is compared at the end to show that the failed write
    // left no file of its own.
    const auto before = listFolder (full);
    volume.fillUp();

    run = runGeneratePreset (full, 0);
    expectSingleBox (run,
                     juce::MessageBoxIconType::WarningIcon,
                     "Could not write the preset file " + preset.getFullPathName() + ".\n\nNo space left on device.");
    expectOpened (run, full);
    EXPECT_EQ (readBytes (preset), "old preset\r\n");
    EXPECT_EQ (listFolder (full), before);
}

TEST (GeneratePreset, MissingOpenerIsToldAfterTheResult)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    createFiles (piano, { "a.wav", "b.wav" });
    const auto emptyBin = temp.makeFolder ("bin");

    // PATH is pointed at an empty folder so that xdg-open cannot be found, whether or not the
    // machine has it. No stubbed opener is used here, for the same reason.
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", emptyBin.getFullPathName().toRawUTF8(), 1);

    ModalBoxWatcher watcher;
    generatePreset (piano, 60, presetTemplateText);
    const auto boxes = watcher.getBoxes();

    // PATH is put back before the checks: a failed ASSERT leaves the test at once, and later tests
    // would then run with the empty folder as their PATH.
    setenv ("PATH", oldPath.toRawUTF8(), 1);

    // The result comes first and the missing opener second, in a box of its own, so a preset that
    // was written is not reported as a failure.
    ASSERT_EQ (boxes.size(), (size_t) 2);
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (boxes[0].message, "Created preset with 2 samples.");
    EXPECT_EQ (boxes[1].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (boxes[1].title, "Sorvane");
    EXPECT_EQ (
        boxes[1].message,
        "The folder " + piano.getFullPathName()
            + " could not be shown in a file manager: xdg-open is not installed. It comes with the xdg-utils package.");
    EXPECT_EQ (boxes[1].buttons, juce::StringArray ("OK"));
    EXPECT_TRUE (piano.getChildFile ("Piano.dspreset").existsAsFile());
}
