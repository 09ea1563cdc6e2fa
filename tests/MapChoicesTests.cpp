// SPDX-License-Identifier: GPL-3.0-or-later
// What Sorvane Map keeps of a folder's choices beside its preset, without a window: read when the
// folder opens, written with Create and on closing, and a file it cannot read left alone.
#include "TestHelpers.h"

#include "mapwindow/MapChoices.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    FolderContents listing (const juce::File& folder, const juce::StringArray& names)
    {
        FolderContents contents;

        for (auto& name : names)
            contents.samplePaths.add (folder.getChildFile (name).getFullPathName());

        return contents;
    }
} // namespace

TEST (MapChoices, AFolderClosedAndOpenedAgainKeepsItsChoicesAndOnlyTheSamplesListed)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Bank");
    const auto file = folder.getChildFile ("Bank.sorvane");
    const auto contents = listing (folder, { "0123.wav", "0124.wav" });

    MapOptions controls;
    controls.mode = MapMode::automatic;
    KeptChoices kept;
    auto options = openWithChoices (folder, controls, readFolderChoices (folder), kept);
    EXPECT_TRUE (kept.notices.empty());

    // Nothing chosen: no file.
    EXPECT_EQ (saveChoices (folder, options, contents, kept), "");
    EXPECT_FALSE (file.exists());

    // A folder's own option is a choice too.
    options.middleC = MiddleC::c3;
    EXPECT_EQ (saveChoices (folder, options, contents, kept), "");
    EXPECT_EQ (readBytes (file), "Sorvane choices 1\nmode auto\nmiddle-c C3\n");

    options.sampleChoices["0123.wav"].side = StereoSide::left;
    options.sampleChoices["0124.wav"].side = StereoSide::right;
    options.sampleChoices["gone.wav"].leftOut = true;
    options.rootChoices["0123.wav"] = RootChoice::heard;
    EXPECT_EQ (saveChoices (folder, options, contents, kept), "");
    EXPECT_EQ (readBytes (file),
               "Sorvane choices 1\nmode auto\nmiddle-c C3\n\nsample \"0123.wav\"\n  root-from audio\n  side left\n\n"
               "sample \"0124.wav\"\n  side right\n");

    // Nothing changed: nothing written (the file's time stays).
    const auto writtenAt = file.getLastModificationTime();
    ASSERT_TRUE (file.setLastModificationTime (writtenAt - juce::RelativeTime::hours (1)));
    EXPECT_EQ (saveChoices (folder, options, contents, kept), "");
    EXPECT_EQ (file.getLastModificationTime(), writtenAt - juce::RelativeTime::hours (1));

    // Opened again, with other controls: as it was shaped.
    KeptChoices again;
    MapOptions otherControls;
    otherControls.mode = MapMode::pitch;
    const auto reopened = openWithChoices (folder, otherControls, readFolderChoices (folder), again);
    EXPECT_EQ (reopened.mode, MapMode::automatic);
    EXPECT_EQ (reopened.middleC, MiddleC::c3);
    EXPECT_EQ (reopened.sampleChoices.at ("0124.wav").side, StereoSide::right);
    EXPECT_EQ (reopened.rootChoices.at ("0123.wav"), RootChoice::heard);
    EXPECT_EQ (reopened.sampleChoices.count ("gone.wav"), 0u);
    EXPECT_EQ (saveChoices (folder, reopened, contents, again), "");
    EXPECT_EQ (file.getLastModificationTime(), writtenAt - juce::RelativeTime::hours (1));

    // Every choice undone, the folder's options back to those it was opened with: the file goes.
    auto undone = reopened;
    undone.sampleChoices.clear();
    EXPECT_EQ (saveChoices (folder, undone, contents, again), "");
    EXPECT_TRUE (file.exists()) << "a root's choice and the folder's options were lost";
    undone.rootChoices.clear();
    undone.mode = otherControls.mode;
    undone.middleC = otherControls.middleC;
    EXPECT_EQ (saveChoices (folder, undone, contents, again), "");
    EXPECT_FALSE (file.exists());
}

TEST (MapChoices, AFileTheWindowCannotReadIsShownAndNeverOverwritten)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Bank");
    const auto file = folder.getChildFile ("Bank.sorvane");
    const std::string later = "Sorvane choices 3\n";
    ASSERT_TRUE (file.replaceWithData (later.data(), later.size()));

    KeptChoices kept;
    auto options = openWithChoices (folder, MapOptions {}, readFolderChoices (folder), kept);
    ASSERT_EQ (kept.notices.size(), 1u);
    EXPECT_EQ (kept.notices[0].fileName, "Bank.sorvane");
    EXPECT_EQ (kept.notices[0].severity, Diagnostic::Severity::notice);

    options.sampleChoices["a.wav"].leftOut = true;
    EXPECT_EQ (saveChoices (folder, options, listing (folder, { "a.wav" }), kept), "");
    EXPECT_EQ (readBytes (file), later);

    // The plan says so first, and the map is made without it.
    FolderReading::Snapshot snapshot;
    snapshot.folder = folder;
    snapshot.contents = listing (folder, { "a.wav" });
    const auto [plan, model] = planWithChoices (snapshot, MapOptions {}, kept.notices);
    ASSERT_FALSE (plan.diagnostics.empty());
    EXPECT_EQ (plan.diagnostics.front().kind, Diagnostic::Kind::choicesFileRefused);
    ASSERT_FALSE (model.problems.empty());
    EXPECT_EQ (model.problems.front().words,
               "Bank.sorvane: the choices file is of a version this Sorvane does not know (Sorvane choices 3): it is "
               "left as it is, and the folder is mapped without it");
}

// Trim silence, Layers and Choke hats, changed alone, are the folder's choices as the other
// options are, each kept under the version that knows it.
TEST (MapChoices, TrimLayersAndChokeChangedAloneAreKept)
{
    const std::pair<bool MapOptions::*, const char*> changes[] = {
        { &MapOptions::trimSilence, "Sorvane choices 1\nmode auto\ntrim off\n" },
        { &MapOptions::layersByLoudness, "Sorvane choices 2\nmode auto\nlayers loudness\n" },
        { &MapOptions::choke, "Sorvane choices 2\nmode auto\nchoke off\n" },
    };

    for (auto& [change, text] : changes)
    {
        ScopedTempFolder temp;
        const auto folder = temp.makeFolder ("Kit");
        const auto contents = listing (folder, { "Kick.wav" });

        MapOptions controls;
        controls.mode = MapMode::automatic;
        KeptChoices kept;
        auto options = openWithChoices (folder, controls, readFolderChoices (folder), kept);
        options.*change = ! (options.*change);
        EXPECT_EQ (saveChoices (folder, options, contents, kept), "");
        EXPECT_EQ (readBytes (folder.getChildFile ("Kit.sorvane")), text);

        // Opened again, as it was left.
        KeptChoices again;
        EXPECT_EQ (openWithChoices (folder, controls, readFolderChoices (folder), again).*change, options.*change);
    }
}
