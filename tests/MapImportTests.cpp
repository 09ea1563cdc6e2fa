// SPDX-License-Identifier: GPL-3.0-or-later
// What Sorvane Map shows of an instrument of another format, without a window: an SFZ file's and a
// Hydrogen kit's presets read on a pool as the import plans them, their zones as the map draws a
// folder's, what was not carried over and what keeps them from being written as the problems
// list's entries, and the preset written by the same job as sorvane-batch --import.
#include "BatchProcess.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "import/BackgroundImport.h"
#include "mapwindow/ImportModel.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    void writeFile (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    std::string tone (double midi)
    {
        SynthesisedSounds::Tone t;
        t.midi = midi;
        t.numPartials = 1;
        t.seconds = 0.3;
        return SynthesisedSounds::toWavFile (SynthesisedSounds::synthesise (t));
    }

    // What the import on the pool comes to, once it is done.
    BackgroundImport::Snapshot runOnPool (const juce::File& source, WritingPolicy policy)
    {
        juce::ThreadPool pool (1);
        BackgroundImport import (source, policy, {}, pool);

        for (int i = 0; i < 1000 && ! import.getSnapshot().finished; ++i)
            juce::Thread::sleep (10);

        return import.getSnapshot();
    }

    struct Zone
    {
        int loKey, hiKey, loVel, hiVel, root, layer;
        MapState state;
    };

    std::vector<Zone> zonesOf (const MapModel& model)
    {
        std::vector<Zone> zones;

        for (auto& r : model.rectangles)
            zones.push_back ({ r.loKey, r.hiKey, r.loVel, r.hiVel, r.root, r.layer, r.state });

        return zones;
    }

    bool operator== (const Zone& a, const Zone& b)
    {
        return std::tie (a.loKey, a.hiKey, a.loVel, a.hiVel, a.root, a.layer, a.state)
               == std::tie (b.loKey, b.hiKey, b.loVel, b.hiVel, b.root, b.layer, b.state);
    }

    void PrintTo (const Zone& z, std::ostream* os)
    {
        *os << z.loKey << "-" << z.hiKey << " v" << z.loVel << "-" << z.hiVel << " root " << z.root << " layer "
            << z.layer << " state " << (int) z.state;
    }

    std::vector<std::pair<std::string, Diagnostic::Severity>> problemsOf (const MapModel& model)
    {
        std::vector<std::pair<std::string, Diagnostic::Severity>> problems;

        for (auto& p : model.problems)
            problems.push_back ({ p.words.toStdString(), p.diagnostic.severity });

        return problems;
    }

    constexpr auto notice = Diagnostic::Severity::notice;
    constexpr auto problem = Diagnostic::Severity::problem;
} // namespace

// An SFZ file's regions are the map's zones (two velocity layers on one key range, a third range
// above), its files the table's rows, its opcodes not carried over a notice; planned on the pool,
// nothing is written, and the job the window's Create runs writes sorvane-batch's bytes.
TEST (MapImport, AnSfzsRegionsAreZonesItsOpcodesLeftOutANoticeAndItsPresetSorvaneBatchs)
{
    ScopedTempFolder temp;
    const auto sfz = temp.get().getChildFile ("Keys/Programs/Keys.sfz");
    writeFile (temp.get().getChildFile ("Keys/Samples/soft.wav"), tone (60));
    writeFile (temp.get().getChildFile ("Keys/Samples/hard.wav"), tone (60));
    writeFile (temp.get().getChildFile ("Keys/Samples/high.wav"), tone (72));
    writeFile (sfz,
               "<group> lokey=48 hikey=65 pitch_keycenter=60 ampeg_release=0.5 lfo1_freq=3\n"
               "<region> sample=..\\Samples\\soft.wav hivel=80\n"
               "<region> sample=../Samples/hard.wav lovel=81\n"
               "<region> sample=../Samples/high.wav lokey=66 hikey=84 pitch_keycenter=72 tune=-12\n");
    const auto before = snapshot (temp.get());

    const auto planned = runOnPool (sfz, Writing::planOnly);
    ASSERT_TRUE (planned.finished);
    ASSERT_EQ (planned.outcomes.size(), 1u);
    EXPECT_EQ (snapshot (temp.get()), before) << "a plan writes nothing";

    const auto& outcome = planned.outcomes.front();
    EXPECT_EQ (outcome.presetFile, temp.get().getChildFile ("Keys/Keys.dspreset"));
    const auto view = makeImportView (outcome, MapOptions {});
    EXPECT_EQ (zonesOf (view.model),
               (std::vector<Zone> { { 48, 65, 1, 80, 60, 0, MapState::fine },
                                    { 48, 65, 81, 127, 60, 1, MapState::fine },
                                    { 66, 84, 1, 127, 72, 0, MapState::fine } }));
    ASSERT_EQ (view.model.rows.size(), 3u);
    EXPECT_EQ (view.model.rows[0].file, "Samples/soft.wav");
    EXPECT_EQ (view.model.rows[2].tuning, "-12 cents");
    EXPECT_EQ (view.model.rows[2].source, "source");
    EXPECT_EQ (problemsOf (view.model),
               (std::vector<std::pair<std::string, Diagnostic::Severity>> {
                   { "3 opcodes not carried over: lfo1_freq (3)", notice } }));
    EXPECT_FALSE (view.model.hasProblems);
    EXPECT_EQ (view.lines.size(), 3u);

    // Written by the window's job, and by sorvane-batch in a copy laid out alike.
    const auto written = runOnPool (sfz, Writing::write);
    ASSERT_EQ (written.outcomes.size(), 1u);
    EXPECT_EQ (written.outcomes.front().kind, ImportOutcome::Kind::written);
    ASSERT_TRUE (temp.get().getChildFile ("Keys").copyDirectoryTo (temp.get().getChildFile ("Copy/Keys")));
    temp.get().getChildFile ("Copy/Keys/Keys.dspreset").deleteFile();
    const auto batch = runBatchProcess ({ "--import", "Copy/Keys/Programs/Keys.sfz" }, temp.get());
    ASSERT_EQ (batch.status, 0) << batch.err;
    EXPECT_EQ (readBytes (temp.get().getChildFile ("Keys/Keys.dspreset")),
               readBytes (temp.get().getChildFile ("Copy/Keys/Keys.dspreset")));
}

// What keeps an instrument from its preset is a problem, shown before its notices: a kit's layer
// whose file is missing, an SFZ sample that climbs above the folder that holds its own; a kit's layers stack on its
// drum's key, and its settings not carried over are a notice.
TEST (MapImport, MissingAndRefusedSamplesAreProblemsAndAKitsLayersStackOnItsKey)
{
    ScopedTempFolder temp;
    const auto kit = temp.makeFolder ("Kit");
    writeFile (kit.getChildFile ("soft.wav"), tone (40));
    writeFile (kit.getChildFile ("hard.wav"), tone (40));
    writeFile (kit.getChildFile ("hat.wav"), tone (80));
    const std::string kitXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<drumkit_info><name>Kit</name><instrumentList>"
        "<instrument><id>0</id><name>Kick</name><filterActive>true</filterActive><filterResonance>1</filterResonance>"
        "<layer><filename>soft.wav</filename><min>0</min><max>0.5</max></layer>"
        "<layer><filename>hard.wav</filename><min>0.5</min><max>1</max></layer></instrument>"
        "<instrument><id>1</id><name>Closed HiHat</name>"
        "<layer><filename>hat.wav</filename><min>0</min><max>1</max></layer></instrument>"
        "</instrumentList></drumkit_info>\n";
    writeFile (kit.getChildFile ("drumkit.xml"), kitXml);

    const auto read = runOnPool (kit, Writing::planOnly);
    ASSERT_EQ (read.outcomes.size(), 1u);
    const auto view = makeImportView (read.outcomes.front(), MapOptions {});
    EXPECT_EQ (zonesOf (view.model),
               (std::vector<Zone> { { 36, 36, 1, 63, 36, 0, MapState::fine },
                                    { 36, 36, 64, 127, 36, 1, MapState::fine },
                                    { 42, 42, 1, 127, 42, 0, MapState::fine } }));
    EXPECT_EQ (
        problemsOf (view.model),
        (std::vector<std::pair<std::string, Diagnostic::Severity>> { { "not carried over: filterActive", notice } }));
    EXPECT_FALSE (view.model.hasProblems);

    // The hat's file gone: the kit is not written, and the map says why.
    ASSERT_TRUE (kit.getChildFile ("hat.wav").deleteFile());
    const auto missing = makeImportView (runOnPool (kit, Writing::planOnly).outcomes.front(), MapOptions {});
    EXPECT_TRUE (missing.model.hasProblems);
    ASSERT_FALSE (missing.model.problems.empty());
    EXPECT_EQ (missing.model.problems.front().diagnostic.severity, problem);
    EXPECT_TRUE (missing.model.problems.front().words.contains ("hat.wav")) << missing.model.problems.front().words;

    const auto sfz = temp.get().getChildFile ("A/Inst/inst.sfz");
    writeFile (temp.get().getChildFile ("secret.wav"), tone (60));
    writeFile (sfz, "<region> sample=../../secret.wav key=60\n");
    const auto refused = makeImportView (runOnPool (sfz, Writing::planOnly).outcomes.front(), MapOptions {});
    EXPECT_TRUE (refused.model.hasProblems);
    EXPECT_TRUE (refused.model.rectangles.empty());
    EXPECT_EQ (problemsOf (refused.model),
               (std::vector<std::pair<std::string, Diagnostic::Severity>> {
                   { ("sample ../../secret.wav: climbs above " + temp.get().getChildFile ("A").getFullPathName())
                         .toStdString(),
                     problem } }));
}
