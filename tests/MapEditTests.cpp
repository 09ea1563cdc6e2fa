// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map's edits without a window: each edit and settle as new options, the history that
// undoes and redoes them to the plan before, and the inspector's fields read from their text.
#include "mapwindow/EditHistory.h"
#include "mapwindow/MapEdits.h"
#include "mapwindow/MapModel.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    std::vector<SampleReading> readingsOf (const std::vector<const char*>& names)
    {
        std::vector<SampleReading> readings;

        for (auto* name : names)
        {
            FileNote note;
            note.opened = true;
            note.numFrames = 44100;
            note.problem = Diagnostic {};
            note.problem->kind = Diagnostic::Kind::noFileNote;
            readings.push_back ({ name, note });
        }

        return readings;
    }

    /** The plan as its lines say it: each file with its root, keys and velocities, and its problems. */
    std::string describePlan (const std::vector<SampleReading>& readings, const MapOptions& options)
    {
        const auto map = mapSamples (readings, options);
        std::string text;

        for (auto& line : map.lines)
        {
            const auto& e = line.entry;
            text += e.fileName.toStdString() + " " + std::to_string (e.rootNote) + " " + std::to_string (e.loNote) + "-"
                    + std::to_string (e.hiNote) + " v" + std::to_string (e.loVel) + "-" + std::to_string (e.hiVel)
                    + "; ";
        }

        for (auto& d : map.diagnostics)
            if (d.severity == Diagnostic::Severity::problem)
                text += "problem " + d.fileName.toStdString() + "; ";

        return text;
    }
} // namespace

// Each step of a session (an edit of a zone, a settle from the problems list, undo, redo) leaves
// the options, and so the plan, exactly as the table says: undo gives back the plan of the step
// before, redo the one after, and an edit after an undo leaves nothing to redo.
TEST (EditHistory, UndoAndRedoGiveBackThePlanBeforeAndAfterEachEditAndSettle)
{
    const auto readings = readingsOf ({ "Piano C4.wav", "Piano C5.wav", "Piano G4.wav" });
    MapOptions start;
    start.checkPitch = false;

    enum class Step
    {
        edit,
        settle,
        undo,
        redo
    };

    struct Case
    {
        const char* what;
        Step step;
        std::function<MapOptions (const MapOptions&)> change; ///< for an edit or a settle
        int expectedState; ///< the index of the state the options are in after it (0: the start)
        bool canUndo, canRedo;
    };

    ProblemAction middleC3;
    middleC3.label = "Use C3";
    middleC3.middleC = MiddleC::c3;

    const auto keysOfC4 = [] (const MapOptions& o)
    {
        return editChoices (o,
                            { "Piano C4.wav" },
                            [] (SampleChoice& c)
                            {
                                c.loNote = 50;
                                c.hiNote = 62;
                            });
    };

    const auto leaveOutG4 = [] (const MapOptions& o) { return leaveOut (o, { "Piano G4.wav" }); };

    // The states by index: 0 the start, then each new one an edit or settle makes.
    const Case cases[] = {
        { "keys of one zone", Step::edit, keysOfC4, 1, true, false },
        { "Middle C settled as C3",
          Step::settle,
          [&] (const MapOptions& o) { return applyAction (o, middleC3); },
          2,
          true,
          false },
        { "undo the settle", Step::undo, {}, 1, true, true },
        { "undo the keys", Step::undo, {}, 0, false, true },
        { "undo with nothing done", Step::undo, {}, 0, false, true },
        { "redo the keys", Step::redo, {}, 1, true, true },
        { "a sample left out", Step::edit, leaveOutG4, 3, true, false },
        { "redo with nothing undone", Step::redo, {}, 3, true, false },
        { "undo the leaving out", Step::undo, {}, 1, true, true },
        { "the same keys again changes nothing", Step::edit, [] (const MapOptions& o) { return o; }, 1, true, true },
    };

    EditHistory history;
    auto options = start;
    std::vector<MapOptions> states { start };
    std::vector<std::string> plans { describePlan (readings, start) };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        switch (c.step)
        {
            case Step::edit:
            case Step::settle:
            {
                const auto after = c.change (options);

                if (history.record (options, after, c.what))
                {
                    states.push_back (after);
                    plans.push_back (describePlan (readings, after));
                }

                options = after;
                break;
            }
            case Step::undo:
                if (const auto before = history.undo())
                    options = *before;
                break;
            case Step::redo:
                if (const auto after = history.redo())
                    options = *after;
                break;
        }

        ASSERT_LT ((size_t) c.expectedState, states.size());
        EXPECT_TRUE (haveSameOptions (options, states[(size_t) c.expectedState]));
        EXPECT_EQ (describePlan (readings, options), plans[(size_t) c.expectedState]);
        EXPECT_EQ (history.canUndo(), c.canUndo);
        EXPECT_EQ (history.canRedo(), c.canRedo);
    }

    // Each edit and the settle changed the plan, so that undoing them is seen in it: the keys set,
    // every root an octave up, a sample gone.
    EXPECT_NE (plans[1], plans[0]);
    EXPECT_NE (plans[1].find ("Piano C4.wav 60 50-62"), std::string::npos) << plans[1];
    EXPECT_NE (plans[2], plans[1]);
    EXPECT_EQ (plans[3].find ("Piano G4.wav"), std::string::npos) << plans[3];
}

// Undo names a change of the controls as the window does.
TEST (MapEdits, AChangeOfTheOptionsIsNamedByItsControls)
{
    MapOptions before;
    auto after = before;
    after.mode = MapMode::pitch;
    after.middleC = MiddleC::c3;
    after.loops = false;
    EXPECT_EQ (describeOptionsChange (before, after), "Map by pitch, Middle C as C3, Loops none");
    EXPECT_EQ (describeOptionsChange (before, before), "the options changed");

    // The kit's controls are edits too, kept in the history like any other.
    auto kit = before;
    kit.trimSilence = false;
    kit.layersByLoudness = true;
    kit.choke = false;
    EXPECT_EQ (describeOptionsChange (before, kit), "Trim silence off, Layers by loudness, Choke hats off");

    for (auto change : { &MapOptions::trimSilence, &MapOptions::layersByLoudness, &MapOptions::choke })
    {
        auto changed = before;
        changed.*change = ! (before.*change);
        EXPECT_FALSE (haveSameOptions (before, changed));
        EditHistory history;
        EXPECT_TRUE (history.record (before, changed, describeOptionsChange (before, changed)));
        EXPECT_TRUE (haveSameOptions (*history.undo(), before));
    }
}

// A choice set back to nothing is no choice, so that an edit undone by hand maps as it did.
TEST (MapEdits, AChoiceEmptiedIsDroppedAndLeftOutIsPutBack)
{
    MapOptions options;
    const auto out = leaveOut (options, { "a.wav", "b.wav" });
    EXPECT_TRUE (isLeftOut (out, "a.wav"));
    EXPECT_TRUE (isLeftOut (out, "b.wav"));
    EXPECT_FALSE (isLeftOut (out, "c.wav"));

    const auto back = putBack (out, { "a.wav", "b.wav" });
    EXPECT_TRUE (back.sampleChoices.empty());
    EXPECT_TRUE (haveSameOptions (back, options));

    auto tuned = editChoices (out, { "a.wav" }, [] (SampleChoice& c) { c.tuningCents = 5; });
    EXPECT_FALSE (haveSameOptions (tuned, out));
    tuned = putBack (tuned, { "a.wav" });
    EXPECT_FALSE (isLeftOut (tuned, "a.wav"));
    EXPECT_EQ (tuned.sampleChoices.at ("a.wav").tuningCents, 5);
}

// Each field takes what a musician types, in the window's note names and in seconds or frames,
// and refuses what it cannot take with a word, leaving the choice as it was.
TEST (MapEdits, AFieldTakesItsTextOrRefusesItWithAWord)
{
    MapLine line;
    line.entry = { "a.wav", 60, 55, 66, 1, 127 };
    line.entry.loop = SampleLoop { 1000, 40000 };
    FieldContext context;
    context.middleC = MiddleC::c3;
    context.sampleRate = 48000;
    context.numFrames = 96000;

    struct Case
    {
        ChoiceField field;
        const char* text;
        bool taken;
        std::function<bool (const SampleChoice&)> holds;
    };

    const Case cases[] = {
        { ChoiceField::root, "C3", true, [] (auto& c) { return c.root == 60; } },
        { ChoiceField::root, "61", true, [] (auto& c) { return c.root == 61; } },
        { ChoiceField::root, "H3", false, {} },
        { ChoiceField::root, "128", false, {} },
        { ChoiceField::keys, "C2 to B2", true, [] (auto& c) { return c.loNote == 48 && c.hiNote == 59; } },
        { ChoiceField::keys, "C-2-G8", true, [] (auto& c) { return c.loNote == 0 && c.hiNote == 127; } },
        { ChoiceField::keys, "40-52", true, [] (auto& c) { return c.loNote == 40 && c.hiNote == 52; } },
        { ChoiceField::keys, "D3", true, [] (auto& c) { return c.loNote == 62 && c.hiNote == 62; } },
        { ChoiceField::keys, "B2 to C2", false, {} },
        { ChoiceField::velocities, "1 to 63", true, [] (auto& c) { return c.loVel == 1 && c.hiVel == 63; } },
        { ChoiceField::velocities, "0-63", false, {} },
        { ChoiceField::velocities, "64-12", false, {} },
        { ChoiceField::tuning, "-6 cents", true, [] (auto& c) { return c.tuningCents == -6; } },
        { ChoiceField::tuning, "+12", true, [] (auto& c) { return c.tuningCents == 12; } },
        { ChoiceField::tuning, "six", false, {} },
        { ChoiceField::volume, "-3.5 dB", true, [] (auto& c) { return c.volumeDecibels == -3.5; } },
        { ChoiceField::volume, "+30", false, {} },
        { ChoiceField::pan, "L20", true, [] (auto& c) { return c.pan == -20; } },
        { ChoiceField::pan, "35", true, [] (auto& c) { return c.pan == 35; } },
        { ChoiceField::pan, "R120", false, {} },
        { ChoiceField::start, "0.5 s", true, [] (auto& c) { return c.start == 24000; } },
        { ChoiceField::start, "480 frames", true, [] (auto& c) { return c.start == 480; } },
        { ChoiceField::start, "2.5", false, {} },
        { ChoiceField::loopStart,
          "0.25",
          true,
          [] (auto& c) { return c.loopOn == true && c.loopStart == 12000 && c.loopEnd == 40000; } },
        { ChoiceField::loopEnd, "0.01", false, {} },
        { ChoiceField::loopEnd,
          "off",
          true,
          [] (auto& c) { return c.loopOn == false && ! c.loopStart && ! c.loopEnd; } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        SampleChoice choice;
        choice.pan = 7;
        const auto refusal = applyField (choice, line, c.field, c.text, context);

        EXPECT_EQ (! refusal.has_value(), c.taken) << refusal.value_or ("");

        if (c.taken)
            EXPECT_TRUE (c.holds (choice));
        else
            EXPECT_TRUE (refusal->isNotEmpty() && choice.pan == 7 && ! choice.root && ! choice.loNote && ! choice.loVel
                         && ! choice.start && ! choice.loopOn);
    }

    // Emptied, a field gives its value back to the mapping.
    SampleChoice choice;
    choice.loNote = 3;
    choice.hiNote = 9;
    EXPECT_FALSE (applyField (choice, line, ChoiceField::keys, " ", context).has_value());
    EXPECT_TRUE (choice.isEmpty());

    // Without the audio's rate, seconds are refused and frames taken.
    context.sampleRate = 0;
    EXPECT_TRUE (applyField (choice, line, ChoiceField::start, "0.5", context).has_value());
    EXPECT_FALSE (applyField (choice, line, ChoiceField::start, "100 frames", context).has_value());
}
