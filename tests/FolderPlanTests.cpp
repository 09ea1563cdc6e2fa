// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleFileBytes.h"
#include "TestHelpers.h"

#include "engine/ListingStamp.h"
#include "engine/MappedFolderJob.h"
#include "mapwindow/MapModel.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // Runs the mapping of a folder in its separate stages and holds the result against the single
    // call that does it all. A listing is read, its samples are read, a plan is made from both,
    // and that one plan goes to the map model and to the writer. A twin folder with the same files
    // goes through makeMappedPreset, and the two presets must match. The second test covers the
    // stamp of a listing, which must stay equal for an unchanged folder and differ after each kind
    // of change.
    void writeFolder (const juce::File& folder, const std::vector<std::pair<const char*, std::string>>& files)
    {
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE (folder.createDirectory());

        for (auto& [name, bytes] : files)
            ASSERT_TRUE (folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()));
    }
} // namespace

// The map draws the engine's plan, and Create writes that plan without mapping again: the same
// bytes as sorvane-batch's single pass over a copy of the folder.
TEST (FolderPlan, ThePlanDrawnIsThePlanWrittenAndSorvaneBatchWritesTheSameBytes)
{
    using SampleFileBytes::wavWithNote;

    struct Case
    {
        const char* folder;
        std::vector<std::pair<const char*, std::string>> files;
        // What the plan says, then what writing it says. They differ only for a plan without
        // problems, which goes from planned to written.
        FolderOutcome::Kind planned, written;
    };

    // One case for each way out: three different notes that map, two files that both claim note
    // 60, and a folder whose only file is a companion and not audio.
    const std::vector<Case> cases {
        { "Cello",
          { { "Cello a.wav", wavWithNote (48) },
            { "Cello b.wav", wavWithNote (55) },
            { "Cello c.wav", wavWithNote (60) } },
          FolderOutcome::Kind::planned,
          FolderOutcome::Kind::written },
        { "Clash",
          { { "one.wav", wavWithNote (60) }, { "two.wav", wavWithNote (60) } },
          FolderOutcome::Kind::problems,
          FolderOutcome::Kind::problems },
        { "Companions",
          { { "._Cello a.wav", "Mac OS X companion" } },
          FolderOutcome::Kind::noAudioFiles,
          FolderOutcome::Kind::noAudioFiles },
    };

    const MapOptions options { MapMode::files, MiddleC::c4, true };
    const auto readFile = [] (const juce::File& f) { return readSampleFile (f, Listening::no); };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.folder);
        // Both sides write a preset, so each needs its own parent folder; the folder name is the
        // same in both.
        ScopedTempFolder window, batch;
        const auto shown = window.get().getChildFile (c.folder), byBatch = batch.get().getChildFile (c.folder);
        writeFolder (shown, c.files);
        writeFolder (byBatch, c.files);

        // This listing serves both the planning and the writing. The batch side lists its own
        // folder with the same arguments, so the two start alike.
        const auto contents = readFolderContents (shown, std::numeric_limits<int>::max(), false, mappedSampleFormats);
        const auto plan = planMappedFolder (shown, contents, readSamples (contents.samplePaths, readFile), options);
        EXPECT_EQ (plan.kind, c.planned);

        // What is drawn: a rectangle and a row for each line of the plan, over its keys, and its problems.
        const auto model = makeMapModel (plan, options);
        // The loop below uses the plan's indices on the model's vectors, so a difference in size
        // has to end the test here.
        ASSERT_EQ (model.rectangles.size(), plan.lines.size());
        ASSERT_EQ (model.rows.size(), plan.lines.size());
        EXPECT_EQ (model.hasProblems, plan.kind == FolderOutcome::Kind::problems);

        for (size_t i = 0; i < plan.lines.size(); ++i)
        {
            EXPECT_EQ (model.rectangles[i].loKey, plan.lines[i].entry.loNote);
            EXPECT_EQ (model.rectangles[i].hiKey, plan.lines[i].entry.hiNote);
            EXPECT_EQ (model.rows[i].file, plan.lines[i].entry.fileName);
        }

        // The writer is given the plan and no MapOptions, so the mapping choices can reach it only
        // through the plan.
        const auto written = writePlan (shown, contents, plan, presetTemplateText, Writing::write);
        const auto expected =
            makeMappedPreset (byBatch,
                              readFolderContents (byBatch, std::numeric_limits<int>::max(), false, mappedSampleFormats),
                              options,
                              presetTemplateText,
                              Writing::write);
        EXPECT_EQ (written.kind, c.written);
        EXPECT_EQ (expected.kind, c.written);
        EXPECT_EQ (written.presetFile.existsAsFile(), c.written == FolderOutcome::Kind::written);
        // Where nothing was written, a missing file loads as empty text on both sides, so the
        // existence check above is the one that counts there.
        EXPECT_EQ (written.presetFile.loadFileAsString(), expected.presetFile.loadFileAsString());
    }
}

// A plan is written only while the folder still holds what it was made from.
TEST (FolderPlan, TheListingsStampChangesWhenAFileComesGoesOrChanges)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Harp");
    // juce::Time counts months from 0. A fixed time lets a file be put back later with the very
    // same stamp.
    const auto time = juce::Time (2020, 0, 1, 12, 0);

    for (auto* name : { "Harp C4.wav", "Harp E4.wav" })
    {
        const auto file = folder.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText ("RIFF"));
        ASSERT_TRUE (file.setLastModificationTime (time));
    }

    // Lists the folder afresh at each call, so it sees what is on disk at that moment.
    const auto stampNow = [&] { return stampListing (readFolderContents (folder)); };
    const auto before = stampNow();
    ASSERT_EQ (before.samples.size(), 2u);
    // Two listings of an untouched folder must agree, or the differences found below would prove
    // nothing.
    EXPECT_EQ (stampNow(), before);

    // Each step alters as little as it can: "renamed" keeps size and time, "touched" moves only
    // the time, by 2 seconds, and "grown" changes only the size, from 4 bytes to 8.
    const std::vector<std::pair<const char*, std::function<bool()>>> changes {
        { "renamed",
          [&] { return folder.getChildFile ("Harp E4.wav").moveFileTo (folder.getChildFile ("Harp F4.wav")); } },
        { "removed", [&] { return folder.getChildFile ("Harp E4.wav").deleteFile(); } },
        { "added", [&] { return folder.getChildFile ("Harp G4.wav").replaceWithText ("RIFF"); } },
        { "touched",
          [&]
          { return folder.getChildFile ("Harp E4.wav").setLastModificationTime (time + juce::RelativeTime (2.0)); } },
        { "grown",
          [&]
          {
              const auto file = folder.getChildFile ("Harp E4.wav");
              // Appending moves the modification time, so it is set back afterwards; the size is
              // then the only difference.
              return file.appendText ("more") && file.setLastModificationTime (time);
          } },
    };

    for (auto& [what, change] : changes)
    {
        SCOPED_TRACE (what);
        // A change that failed on disk would otherwise look like one the stamp had missed.
        ASSERT_TRUE (change());
        EXPECT_NE (stampNow(), before);

        // Back as it was, for the next change.
        for (auto* name : { "Harp F4.wav", "Harp G4.wav" })
            folder.getChildFile (name).deleteFile();

        // Two of the changes leave this file missing and two leave it altered; writing it anew
        // covers them all. The time comes last because writing moves it.
        const auto file = folder.getChildFile ("Harp E4.wav");
        ASSERT_TRUE (file.replaceWithText ("RIFF"));
        ASSERT_TRUE (file.setLastModificationTime (time));
        // An ASSERT, since a folder not fully restored would make the next change pass for the
        // wrong reason.
        ASSERT_EQ (stampNow(), before);
    }
}
