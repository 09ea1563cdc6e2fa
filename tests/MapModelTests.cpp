// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map's model of a plan, without a window: the rectangles, their colours, the table's
// rows and the actions a problem offers, from readings laid out as tables of what each file says.
#include "batch/FlagWords.h"
#include "mapwindow/MapModel.h"
#include "mapwindow/MapWords.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    /** What was read of a sample: its chunk's note (if any), a tuning and a loop, and what it sounds
        where it was heard.
    */
    struct FileSays
    {
        const char* name;
        std::optional<int> note {};
        std::optional<SamplePitch> heard {};
        bool listened = false;
        int tuningCents = 0;
        std::optional<SampleLoop> loop {};
        bool loopLeftOut = false;
        int sampleRate = 44100;
    };

    std::vector<SampleReading> readings (const std::vector<FileSays>& files)
    {
        std::vector<SampleReading> result;

        for (auto& f : files)
        {
            FileNote note;
            note.opened = true;
            note.note = f.note;
            note.numFrames = 100;
            note.sampleRate = f.sampleRate;
            note.tuningCents = f.tuningCents;
            note.loop = f.loop;
            note.listened = f.listened;
            note.pitch = f.heard;

            if (! f.note.has_value())
            {
                note.problem = Diagnostic {};
                note.problem->kind = Diagnostic::Kind::noFileNote;
            }

            if (f.loopLeftOut)
            {
                note.loopLeftOut = Diagnostic {};
                note.loopLeftOut->kind = Diagnostic::Kind::wavLoopLeftOut;
                note.loopLeftOut->severity = Diagnostic::Severity::notice;
                note.loopLeftOut->number = 1;
            }

            result.push_back ({ f.name, note });
        }

        return result;
    }

    MapModel modelOf (const std::vector<FileSays>& files, const MapOptions& options)
    {
        const auto read = readings (files);
        const auto map = mapSamples (read, options);
        return makeMapModel (map.lines, map.diagnostics, options, read);
    }

    MapOptions optionsFor (MapMode mode, MiddleC middleC = MiddleC::c4)
    {
        MapOptions options;
        options.mode = mode;
        options.middleC = middleC;
        return options;
    }

    std::string describe (const MapRectangle& r)
    {
        return std::to_string (r.loKey) + "-" + std::to_string (r.hiKey) + " v" + std::to_string (r.loVel) + "-"
               + std::to_string (r.hiVel) + " root" + std::to_string (r.root) + " layer" + std::to_string (r.layer)
               + " rr" + std::to_string (r.take)
               + (r.side == StereoSide::left    ? " L"
                  : r.side == StereoSide::right ? " R"
                                                : "")
               + (r.state == MapState::notice    ? " notice"
                  : r.state == MapState::problem ? " problem"
                                                 : "")
               + (r.chosen ? " chosen" : "");
    }

    std::vector<std::string> describeAll (const MapModel& model)
    {
        std::vector<std::string> all;

        for (auto& r : model.rectangles)
            all.push_back (describe (r));

        return all;
    }
} // namespace

TEST (MapModel, GivesARectanglePerLineWithItsLayerTakeSideAndColour)
{
    struct Case
    {
        const char* what;
        std::vector<FileSays> files;
        MapOptions options;
        std::vector<std::string> rectangles;
        int firstKey, lastKey;
    };

    const Case cases[] = {
        { "velocity layers, stacked on the same keys",
          { { "Cello C2.wav" }, { "Cello D#2 v1.wav" }, { "Cello D#2 v2.wav" }, { "Cello F#2.wav" } },
          optionsFor (MapMode::names),
          { "0-37 v1-127 root36 layer0 rr0",
            "38-40 v1-63 root39 layer0 rr0",
            "38-40 v64-127 root39 layer1 rr0",
            "41-127 v1-127 root42 layer0 rr0" },
          27,
          51 },
        { "round-robin takes",
          { { "Kick C1 rr1.wav" }, { "Kick C1 rr2.wav" } },
          optionsFor (MapMode::names),
          { "0-127 v1-127 root24 layer0 rr1", "0-127 v1-127 root24 layer0 rr2" },
          12,
          36 },
        { "stereo halves",
          { { "Piano C4 L.wav" }, { "Piano C4 R.wav" } },
          optionsFor (MapMode::names),
          { "0-127 v1-127 root60 layer0 rr0 L", "0-127 v1-127 root60 layer0 rr0 R" },
          48,
          72 },
        { "a loop left out is a notice on its line",
          { { "Strings C3.wav", 48, {}, false, -25, SampleLoop { 10, 90 } },
            { "Strings C4.wav", 60, {}, false, 0, {}, true } },
          optionsFor (MapMode::files),
          { "0-54 v1-127 root48 layer0 rr0", "55-127 v1-127 root60 layer0 rr0 notice" },
          42,
          66 },
    };

    for (auto& c : cases)
    {
        const auto model = modelOf (c.files, c.options);
        EXPECT_FALSE (model.hasProblems) << c.what;
        EXPECT_EQ (describeAll (model), c.rectangles) << c.what;
        EXPECT_EQ (model.firstKey, c.firstKey) << c.what;
        EXPECT_EQ (model.lastKey, c.lastKey) << c.what;
        EXPECT_EQ (model.rows.size(), model.rectangles.size()) << c.what;
    }
}

TEST (MapModel, ATableRowSaysEachValueAndWhereItCameFrom)
{
    const auto options = optionsFor (MapMode::files, MiddleC::c3);
    const auto model =
        modelOf ({ { "Strings C3.wav", 48, SamplePitch { 48, 3.4 }, true, -25, SampleLoop { 55125, 110250 } },
                   { "Strings C4.wav", 60, {}, true } },
                 options);

    ASSERT_EQ (model.rows.size(), 2u);
    const auto& row = model.rows[0];
    const std::vector<juce::String> cells { row.file, row.root, row.source, row.keys, row.velocities, row.layer,
                                            row.take, row.side, row.tuning, row.loop, row.heard };
    EXPECT_EQ (cells,
               (std::vector<juce::String> { "Strings C3.wav",
                                            "C2 (48)",
                                            "file",
                                            "0-54 (C-2 to F#2)",
                                            "1-127",
                                            "",
                                            "",
                                            "",
                                            "-25 cents",
                                            juce::String::fromUTF8 ("1.250\xe2\x80\x93"
                                                                    "2.500 s (55125\xe2\x80\x93"
                                                                    "110250)"),
                                            "C2 +3 cents" }));
    // Heard, but with no clear pitch.
    EXPECT_EQ (model.rows[1].heard, "no clear pitch");
}

// A musician reads tuning in cents and loops in seconds, in the table and the tooltips alike.
TEST (MapModel, TuningIsInCentsAndLoopsInSecondsWithTheirFramesBeside)
{
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x93");

    struct Case
    {
        int cents;
        const char* words;
    };

    for (auto& c : { Case { -6, "-6 cents" },
                     Case { 6, "+6 cents" },
                     Case { 1, "+1 cent" },
                     Case { -1, "-1 cent" },
                     Case { -120, "-120 cents" },
                     Case { 0, "0 cents" } })
        EXPECT_EQ (describeCents (c.cents), c.words);

    struct LoopCase
    {
        SampleLoop loop;
        int sampleRate;
        juce::String words;
    };

    const LoopCase loops[] = {
        { { 55125, 110250 }, 44100, "1.250" + dash + "2.500 s (55125" + dash + "110250)" },
        { { 0, 47999 }, 48000, "0.000" + dash + "1.000 s (0" + dash + "47999)" },
        { { 1, 2 }, 96000, "0.000" + dash + "0.000 s (1" + dash + "2)" },
        { { 441000, 882000 }, 44100, "10.000" + dash + "20.000 s (441000" + dash + "882000)" },
        { { 10, 90 }, 0, "frames 10" + dash + "90" },
    };

    for (auto& c : loops)
        EXPECT_EQ (describeLoopTimes (c.loop, c.sampleRate), c.words) << c.loop.start << " at " << c.sampleRate;

    // Each line's rate is its own file's, in the row and the tooltip.
    const auto options = optionsFor (MapMode::files);
    const auto map =
        mapSamples (readings ({ { "Low C3.wav", 48, {}, false, 12, SampleLoop { 24000, 48000 }, false, 48000 },
                                { "High C4.wav", 60, {}, false, -6, SampleLoop { 22050, 44100 } } }),
                    options);
    const auto model = makeMapModel (map.lines, map.diagnostics, options);
    ASSERT_EQ (model.rows.size(), 2u);
    EXPECT_EQ (model.rows[0].loop, "0.500" + dash + "1.000 s (24000" + dash + "48000)");
    EXPECT_EQ (model.rows[1].loop, "0.500" + dash + "1.000 s (22050" + dash + "44100)");
    EXPECT_EQ (model.rows[1].tuning, "-6 cents");

    const auto tooltip = describeLine (map.lines[1], options.middleC);
    EXPECT_TRUE (tooltip.contains ("tuning -6 cents, from the file")) << tooltip;
    EXPECT_TRUE (tooltip.contains ("loop 0.500" + dash + "1.000 s")) << tooltip;
    EXPECT_FALSE (tooltip.contains ("-0.06")) << tooltip;

    // A start past the silence before the sound, in seconds at the line's rate.
    auto trimmed = map.lines[1];
    trimmed.entry.start = 11025;
    trimmed.start = ValueSource::audio;
    EXPECT_TRUE (
        describeLine (trimmed, options.middleC).contains ("plays from 0.250 s, past the silence before its sound"));
    EXPECT_FALSE (tooltip.contains ("plays from")) << tooltip;
}

TEST (MapModel, ARefutedRootOffersTheHeardOrTheGivenNoteAndTheOctaveHintItsMiddleC)
{
    // Named with middle C as C5, and sounding so.
    const std::vector<FileSays> harp { { "Harp C5.wav", {}, SamplePitch { 60, 1.0 }, true },
                                       { "Harp G5.wav", {}, SamplePitch { 67, -2.0 }, true } };
    const auto options = optionsFor (MapMode::names);
    const auto model = modelOf (harp, options);

    juce::StringArray said;

    for (auto& problem : model.problems)
        said.add (problem.words);

    ASSERT_TRUE (model.hasProblems);
    ASSERT_EQ (model.problems.size(), 4u) << said.joinIntoString ("\n");
    const auto& refuted = model.problems[0];
    EXPECT_EQ (refuted.diagnostic.kind, Diagnostic::Kind::refutedRoot);
    EXPECT_EQ (refuted.words, "Harp C5.wav: its root is C5 (72), from its name, but it sounds C4 (60)");
    EXPECT_EQ (refuted.note, 72);
    ASSERT_EQ (refuted.actions.size(), 3u);
    EXPECT_EQ (refuted.actions[0].label, "Take the note the audio sounds (C4)");
    EXPECT_EQ (refuted.actions[1].label, "Keep the name's note (C5)");
    EXPECT_EQ (refuted.actions[2].label, "Leave Harp C5.wav out");

    const auto& hint = model.problems[2];
    EXPECT_EQ (hint.diagnostic.kind, Diagnostic::Kind::octaveShift);
    ASSERT_EQ (hint.actions.size(), 1u);
    EXPECT_EQ (hint.actions[0].label, "Count middle C as C5");
    const auto& refusals = model.problems[3];
    EXPECT_EQ (refusals.diagnostic.kind, Diagnostic::Kind::pitchCheckRefusals);
    ASSERT_EQ (refusals.actions.size(), 1u);

    struct Case
    {
        const char* what;
        MapOptions options;
        std::vector<std::string> rectangles;
        std::vector<juce::String> sources;
    };

    auto heard = applyAction (options, refuted.actions[0]);
    heard = applyAction (heard, model.problems[1].actions[0]);
    auto given = applyAction (options, refuted.actions[1]);
    given = applyAction (given, model.problems[1].actions[1]);

    const Case cases[] = {
        { "the pitch check off",
          applyAction (options, refusals.actions[0]),
          { "0-75 v1-127 root72 layer0 rr0", "76-127 v1-127 root79 layer0 rr0" },
          { "name", "name" } },
        { "the hint's middle C",
          applyAction (options, hint.actions[0]),
          { "0-63 v1-127 root60 layer0 rr0", "64-127 v1-127 root67 layer0 rr0" },
          { "name", "name" } },
        { "the notes heard",
          heard,
          { "0-63 v1-127 root60 layer0 rr0 chosen", "64-127 v1-127 root67 layer0 rr0 chosen" },
          { "audio, chosen", "audio, chosen" } },
        { "the names' notes kept",
          given,
          { "0-75 v1-127 root72 layer0 rr0 chosen", "76-127 v1-127 root79 layer0 rr0 chosen" },
          { "name, chosen", "name, chosen" } },
    };

    for (auto& c : cases)
    {
        const auto settled = modelOf (harp, c.options);
        EXPECT_FALSE (settled.hasProblems) << c.what;
        EXPECT_EQ (describeAll (settled), c.rectangles) << c.what;
        std::vector<juce::String> sources;

        for (auto& row : settled.rows)
            sources.push_back (row.source);

        EXPECT_EQ (sources, c.sources) << c.what;
    }
}

TEST (MapModel, AProblemIsShownAtTheNoteItNamesOrElseAtItsNamesNote)
{
    const auto model =
        modelOf ({ { "a C4.wav" }, { "b C4.wav" }, { "c.wav" }, { "d E4 F4.wav" } }, optionsFor (MapMode::names));

    std::map<juce::String, std::optional<int>> notes;
    std::map<juce::String, juce::StringArray> actions;

    for (auto& problem : model.problems)
    {
        notes[problem.diagnostic.fileName] = problem.note;

        for (auto& action : problem.actions)
            actions[problem.diagnostic.fileName].add (action.label);
    }

    // Two samples on one note are settled as two; a sample no name places is left out.
    EXPECT_EQ (
        actions,
        (std::map<juce::String, juce::StringArray> {
            { "b C4.wav",
              { "Make a stereo pair", "Velocity layers in name order", "Round-robin takes", "Leave b C4.wav out" } },
            { "c.wav", { "Leave c.wav out" } },
            { "d E4 F4.wav", { "Leave d E4 F4.wav out" } } }));

    EXPECT_EQ (notes,
               (std::map<juce::String, std::optional<int>> {
                   { "b C4.wav", 60 }, { "c.wav", std::nullopt }, { "d E4 F4.wav", std::nullopt } }));
}

// Each front end words the options a problem points to as its own: sorvane-batch by its flags,
// the window by its controls, never by a flag it does not have.
TEST (MapModel, TheWindowNamesItsControlsWhereSorvaneBatchNamesItsFlags)
{
    const auto make = [] (Diagnostic::Kind kind, juce::int64 number, juce::int64 otherNumber = 0)
    {
        Diagnostic d;
        d.kind = kind;
        d.number = number;
        d.otherNumber = otherNumber;
        d.fittingMiddleC = MiddleC::c5;
        return d;
    };

    struct Case
    {
        Diagnostic diagnostic;
        const char* flag;
        const char* control; ///< nothing where the window has no such control
    };

    const std::vector<Case> cases {
        { make (Diagnostic::Kind::octaveShift, 3, -12), "--middle-c=C5", "choose C5 under Middle C" },
        { make (Diagnostic::Kind::pitchCheckRefusals, 2), "--no-pitch-check", "turning Pitch check off" },
        { make (Diagnostic::Kind::soundsLikeKit, 0), "--map=drums", "Map by drums" },
        { make (Diagnostic::Kind::soundsLikeKit, 1), "--map=drums", "Map by drums" },
        { make (Diagnostic::Kind::tunedByAudio, 6), "--no-pitch-tuning", nullptr },
        { make (Diagnostic::Kind::silenceTrimmed, 13100, 44100), "--no-trim", "turning Trim silence off" },
        { make (Diagnostic::Kind::loudnessDecides, 1), "--layers=loudness", "choosing loudness under Layers" },
        { make (Diagnostic::Kind::hatChoked, 0), "--no-choke", "turning Choke hats off" },
    };

    for (auto& c : cases)
    {
        const auto batchWords = describeDiagnostic (c.diagnostic, MiddleC::c4, getFlagWords());
        const auto windowWords = describeDiagnostic (c.diagnostic, MiddleC::c4, getControlWords());
        SCOPED_TRACE (batchWords + " | " + windowWords);

        EXPECT_TRUE (batchWords.contains (c.flag));
        EXPECT_FALSE (windowWords.contains ("--"));

        EXPECT_TRUE (c.control == nullptr || windowWords.contains (c.control));
    }
}

// Each settling in one action: the plan before it, and after it, with no problem left where the
// action answers them all.
TEST (MapModel, EachSettlingAnswersItsProblemsInOneAction)
{
    // Two mono halves no name tells apart, heard at E2; three takes of one note, heard at C4 and
    // of three loudnesses; and two drones with no clear pitch.
    std::vector<FileSays> files {
        { "0123.wav", {}, SamplePitch { 40, 0.0 }, true },  { "0124.wav", {}, SamplePitch { 40, 0.0 }, true },
        { "hit a.wav", {}, SamplePitch { 60, 0.0 }, true }, { "hit b.wav", {}, SamplePitch { 60, 0.0 }, true },
        { "hit c.wav", {}, SamplePitch { 60, 0.0 }, true }, { "noise 1.wav", {}, std::nullopt, true },
        { "noise 2.wav", {}, std::nullopt, true }
    };
    auto read = readings (files);
    const double loudness[] = { 0, 0, -6.0, -20.0, -12.0, 0, 0 };

    for (size_t i = 0; i < read.size(); ++i)
        read[i].file.loudness = SampleLoudness { loudness[i], loudness[i] + 6.0 };

    const auto options = optionsFor (MapMode::pitch);

    const auto model = [&read] (const MapOptions& o)
    {
        const auto map = mapSamples (read, o);
        return makeMapModel (map.lines, map.diagnostics, o, read);
    };

    const auto before = model (options);
    EXPECT_EQ (describeAll (before),
               (std::vector<std::string> { "0-50 v1-127 root40 layer0 rr0", "51-127 v1-127 root60 layer0 rr0" }));
    const auto find = [] (const MapModel& m, const juce::String& file, const juce::String& label)
    {
        for (auto& problem : m.problems)
            if (problem.diagnostic.fileName == file)
                for (auto& action : problem.actions)
                    if (action.label == label)
                        return std::optional<ProblemAction> (action);

        return std::optional<ProblemAction>();
    };

    struct Case
    {
        const char* file;
        const char* label;
        std::vector<std::string> rectangles; ///< after it
        std::vector<const char*> problemsLeft; ///< the files whose problems stand after it
    };

    const Case cases[] = {
        { "0124.wav",
          "Make a stereo pair",
          { "0-50 v1-127 root40 layer0 rr0 L", "0-50 v1-127 root40 layer0 rr0 R", "51-127 v1-127 root60 layer0 rr0" },
          { "hit b.wav", "hit c.wav", "noise 1.wav", "noise 2.wav" } },
        { "hit b.wav",
          "Velocity layers by loudness",
          { "0-50 v1-127 root40 layer0 rr0",
            "51-127 v1-42 root60 layer0 rr0",
            "51-127 v43-84 root60 layer1 rr0",
            "51-127 v85-127 root60 layer2 rr0" },
          { "0124.wav", "noise 1.wav", "noise 2.wav" } },
        { "hit c.wav",
          "Round-robin takes",
          { "0-50 v1-127 root40 layer0 rr0",
            "51-127 v1-127 root60 layer0 rr1",
            "51-127 v1-127 root60 layer0 rr2",
            "51-127 v1-127 root60 layer0 rr3" },
          { "0124.wav", "noise 1.wav", "noise 2.wav" } },
        { "0124.wav",
          "Leave 0124.wav out",
          { "0-50 v1-127 root40 layer0 rr0", "51-127 v1-127 root60 layer0 rr0" },
          { "hit b.wav", "hit c.wav", "noise 1.wav", "noise 2.wav" } },
        { "noise 1.wav",
          "Leave out all 2 without a clear pitch",
          { "0-50 v1-127 root40 layer0 rr0", "51-127 v1-127 root60 layer0 rr0" },
          { "0124.wav", "hit b.wav", "hit c.wav" } },
    };

    for (auto& c : cases)
    {
        const auto action = find (before, c.file, c.label);
        ASSERT_TRUE (action.has_value()) << c.label;
        const auto after = model (applyAction (options, *action));
        const auto rectangles = describeAll (after);

        std::vector<const char*> left;

        for (auto& problem : after.problems)
            if (problem.diagnostic.severity == Diagnostic::Severity::problem)
                left.push_back (problem.diagnostic.fileName.toRawUTF8());

        EXPECT_EQ (rectangles, c.rectangles) << c.label;
        EXPECT_EQ (std::vector<std::string> (left.begin(), left.end()),
                   std::vector<std::string> (c.problemsLeft.begin(), c.problemsLeft.end()))
            << c.label;
    }

    // The softest take is the first layer, the loudest the last.
    const auto layers = applyAction (options, *find (before, "hit b.wav", "Velocity layers by loudness"));
    EXPECT_EQ (layers.sampleChoices.at ("hit b.wav").layer, 1);
    EXPECT_EQ (layers.sampleChoices.at ("hit c.wav").layer, 2);
    EXPECT_EQ (layers.sampleChoices.at ("hit a.wav").layer, 3);

    // Not heard, the layers go by name.
    auto unheard = read;

    for (auto& r : unheard)
        r.file.loudness.reset();

    const auto map = mapSamples (unheard, options);
    const auto byName = makeMapModel (map.lines, map.diagnostics, options, unheard);
    EXPECT_TRUE (find (byName, "hit b.wav", "Velocity layers in name order").has_value());
}

TEST (MapModel, AFolderWhoseNamesReadAsAKitIsOfferedTheDrumMap)
{
    // bd_01 read as MIDI note 1, the two snares on one note.
    const std::vector<FileSays> kit { { "bd_01.wav" }, { "sn_01.wav" }, { "sn_02.wav" }, { "hh_closed.wav" } };
    const auto options = optionsFor (MapMode::names);
    const auto before = modelOf (kit, options);
    std::optional<ProblemAction> drums;

    for (auto& problem : before.problems)
        for (auto& action : problem.actions)
            if (action.label == "Map as a drum kit")
                drums = action;

    ASSERT_TRUE (drums.has_value());
    const auto after = applyAction (options, *drums);
    EXPECT_EQ (after.mode, MapMode::drums);
    EXPECT_FALSE (modelOf (kit, after).hasProblems);
    EXPECT_FALSE (before.problems.empty());
}

TEST (MapModel, ASampleNoNamePlacesTakesTheNoteItsAudioSounds)
{
    const std::vector<FileSays> files { { "Harp C4.wav", {}, SamplePitch { 60, 0.0 }, true },
                                        { "tick.wav", {}, SamplePitch { 84, -4.0 }, true },
                                        { "thud.wav", {}, std::nullopt, true } };
    const auto options = optionsFor (MapMode::names);
    const auto before = modelOf (files, options);
    std::map<juce::String, juce::StringArray> labels;

    for (auto& problem : before.problems)
        for (auto& action : problem.actions)
            labels[problem.diagnostic.fileName].add (action.label);

    EXPECT_EQ (
        labels,
        (std::map<juce::String, juce::StringArray> {
            { "thud.wav", { "Leave thud.wav out", "Leave out all 2 without a note" } },
            { "tick.wav",
              { "Take the note the audio sounds (C6)", "Leave tick.wav out", "Leave out all 2 without a note" } } }));

    const auto& tick =
        before.problems.back().diagnostic.fileName == "tick.wav" ? before.problems.back() : before.problems.front();
    ASSERT_EQ (tick.diagnostic.fileName, "tick.wav");
    const auto after = modelOf (files, applyAction (options, tick.actions[0]));
    EXPECT_EQ (
        describeAll (after),
        (std::vector<std::string> { "0-72 v1-127 root60 layer0 rr0", "73-127 v1-127 root84 layer0 rr0 chosen" }));
    ASSERT_EQ (after.problems.size(), 1u);
    EXPECT_EQ (after.problems[0].diagnostic.fileName, "thud.wav");
}

// A library of several folders is named after what their names share, never part of a word.
TEST (MapModel, ALibraryIsNamedAfterWhatItsFoldersNamesShare)
{
    struct Case
    {
        juce::StringArray names;
        const char* common;
    };

    const Case cases[] = {
        { { "Cello" }, "Cello" },
        { { "Piano Soft", "Piano Hard" }, "Piano" },
        { { "Piano Soft", "Piano Sustain" }, "Piano" },
        { { "Strings 1", "Strings 2", "Strings 10" }, "Strings" },
        { { "Strings1", "Strings2" }, "Strings" },
        { { "Kit - Dry", "Kit - Room" }, "Kit" },
        { { "piano loud", "Piano soft" }, "piano" },
        { { "Cello", "Viola" }, "" },
        { { "Bass", "Banjo" }, "" },
        { {}, "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (findCommonName (c.names), c.common) << c.names.joinIntoString (" | ");
}

// A problem clicked selects the zone of its file, else the loudest zone over its note.
TEST (MapModel, AProblemIsShownOverItsFilesZoneOrElseTheZoneAtItsNote)
{
    const auto model = modelOf ({ { "a C4.wav" }, { "b C4.wav" }, { "c E4 v1.wav" }, { "d E4 v2.wav" }, { "e.wav" } },
                                optionsFor (MapMode::names));
    std::map<juce::String, juce::String> shownOver;

    for (auto& problem : model.problems)
    {
        const auto line = findProblemLine (model, problem);
        shownOver[problem.diagnostic.fileName] = line < 0 ? juce::String ("none") : model.rows[(size_t) line].file;
    }

    // b C4 has no zone of its own: a C4's is at its note. e.wav names no note.
    EXPECT_EQ (shownOver, (std::map<juce::String, juce::String> { { "b C4.wav", "a C4.wav" }, { "e.wav", "none" } }));

    MapProblem onHighLayer;
    onHighLayer.note = 64;
    EXPECT_EQ (model.rows[(size_t) findProblemLine (model, onHighLayer)].file, "d E4 v2.wav");
}
