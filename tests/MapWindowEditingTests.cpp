// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map edited in its real window, by the mouse and the keys as the desktop hands them on:
// what Create writes after an edit is what sorvane-batch writes from the choices file Create
// keeps beside it, and undo gives back the bytes before.
#include "MessageLoop.h"
#include "RunningProcess.h"
#include "SampleFileBytes.h"
#include "TestHelpers.h"

#include "engine/MappedFolderJob.h"
#include "mapwindow/MapWindowComponent.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace sorvane
{
    struct MapWindowEditingTestAccess
    {
        static bool isReady (const MapWindowComponent& window)
        {
            return ! window.folders.empty() && window.isPlanCurrent (*window.folders.front());
        }

        static const MapFolder& getFolder (const MapWindowComponent& window) { return *window.folders.front(); }
        static KeyMapView& getMap (MapWindowComponent& window) { return window.mapView; }
        static SampleInspector& getInspector (MapWindowComponent& window) { return window.inspector; }
        static WaveformView& getWaveform (MapWindowComponent& window) { return window.waveformView; }
        static juce::TableListBox& getTable (MapWindowComponent& window) { return window.lineTable.getTable(); }
        static const juce::StringArray& getTableLeftOut (MapWindowComponent& window) { return window.tableLeftOut; }
        static juce::String getStatus (const MapWindowComponent& window) { return window.labelStatus.getText(); }
    };
} // namespace sorvane

namespace
{
    using Access = MapWindowEditingTestAccess;

    /** A folder of three flutes named by their notes, open in a window, with the mouse and the keys
        sent through the window's peer as the desktop sends them.
    */
    struct FluteWindow
    {
        ScopedTempFolder temp;
        juce::File folder;
        juce::File preset;
        MapOptions options;
        juce::DocumentWindow window { "Sorvane Map", juce::Colours::black, 0 };
        MapWindowComponent* map = nullptr;

        explicit FluteWindow (const juce::String& name = "Flute",
                              std::initializer_list<const char*> samples = { "Flute C4.wav",
                                                                             "Flute E4.wav",
                                                                             "Flute G4.wav" },
                              bool spread = true)
            : folder (temp.makeFolder (name)), preset (folder.getChildFile (name + ".dspreset"))
        {
            options.spread = spread;

            for (auto sample : samples)
            {
                const auto bytes = SampleFileBytes::wavFile (
                    { SampleFileBytes::wavFormatChunk(), SampleFileBytes::wavDataChunk (4410) });
                folder.getChildFile (sample).replaceWithData (bytes.data(), bytes.size());
            }

            options.mode = MapMode::names;
            options.checkPitch = false;
            map = new MapWindowComponent (options, false);
            window.setContentOwned (map, true);
            window.setVisible (true);
            map->openFolders ({ folder });
        }

        /** Whether the folder is read and planned, and the window on the screen to be pressed. The
            desktop's own word of where its pointer is comes a moment after the window shows, and
            would end a drag sent before it: it is waited for.
        */
        bool isReady()
        {
            if (! (Access::isReady (*map) && window.getPeer() != nullptr && window.getPeer()->isFocused()
                   && map->isShowing()))
                return false;

            if (readySince == 0)
                readySince = juce::Time::getMillisecondCounter();

            return juce::Time::getMillisecondCounter() - readySince > 300;
        }

        juce::uint32 readySince = 0;

        juce::ComponentPeer& peer() { return *window.getPeer(); }

        /** Gives the control the keyboard, asking again while a desktop with no window manager
            has not yet handed the window the focus.
        */
        bool focus (juce::Component& control)
        {
            return pumpUntil (
                [&]
                {
                    if (! control.hasKeyboardFocus (false))
                        control.grabKeyboardFocus();

                    return control.hasKeyboardFocus (false);
                },
                5000);
        }
        KeyMapView& keys() { return Access::getMap (*map); }

        int lineOf (const juce::String& file)
        {
            const auto& lines = Access::getFolder (*map).plan.lines;

            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].entry.fileName == file)
                    return (int) i;

            return -1;
        }

        void mouse (juce::Point<float> where, juce::ModifierKeys mods)
        {
            // The framework takes the keys held with a press from its record of the keyboard, as
            // the desktop's key events keep it.
            const juce::ScopedValueSetter<juce::ModifierKeys> held (
                juce::ModifierKeys::currentModifiers, mods.withoutMouseButtons(), juce::ModifierKeys());
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                     window.getLocalPoint (&keys(), where),
                                     mods,
                                     juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation,
                                     juce::Time::currentTimeMillis());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        /** A press at from, dragged in steps to to, let go there. */
        void drag (juce::Point<float> from, juce::Point<float> to)
        {
            const auto down = juce::ModifierKeys::leftButtonModifier;
            mouse (from, down);

            for (int step = 1; step <= 5; ++step)
                mouse (from + (to - from) * ((float) step / 5.0f), down);

            mouse (to, {});
        }

        /** A click on the part of a line's zone in view, away from its root bar. */
        void clickZone (int line, juce::ModifierKeys held = {})
        {
            const auto shown = keys().getZoneBounds (line).getIntersection (keys().getLocalBounds().toFloat());
            click ({ shown.getX() + shown.getWidth() * 0.2f, shown.getCentreY() }, held);
        }

        void click (juce::Point<float> where, juce::ModifierKeys held = {})
        {
            mouse (where, held.withFlags (juce::ModifierKeys::leftButtonModifier));
            mouse (where, held);
        }

        /** A key, and the messages it posts (a text box says Return a moment later). */
        void key (const juce::KeyPress& press)
        {
            peer().handleKeyPress (press);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        /** Create, from the keyboard, into a folder with no preset: the bytes written. */
        std::string create()
        {
            preset.deleteFile();
            key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
            pumpUntil ([&] { return preset.existsAsFile(); }, 5000);
            return readBytes (preset);
        }

        /** What sorvane-batch writes of the folder, from its choices file as it is. */
        std::string writtenBySorvaneBatch()
        {
            preset.deleteFile();
            ProcessLaunch launch ({ SORVANE_BATCH_PROGRAM, folder.getFullPathName().toStdString() });
            launch.output = launch.errors = ProcessLaunch::Stream::kept;
            const auto result = runProcess (launch);
            EXPECT_EQ (result.status, 0) << result.out << result.err;
            return readBytes (preset);
        }

        /** What the mapping writes of the folder with these options and no choices file. */
        std::string writtenBy (const MapOptions& with)
        {
            preset.deleteFile();
            const auto contents =
                readFolderContents (folder, std::numeric_limits<int>::max(), false, mappedSampleFormats);
            const auto outcome = makeMappedPreset (folder, contents, with, presetTemplateText, Writing::write);
            EXPECT_EQ (outcome.kind, FolderOutcome::Kind::written);
            return readBytes (preset);
        }
    };
} // namespace

// A drag of a zone's right edge sets its highest key and Delete leaves a sample out: Create then
// writes the bytes the mapping writes with those choices; Ctrl+Z twice gives back the bytes of no
// choice at all, and Ctrl+Shift+Z the edge again.
TEST (MapWindowEditing, ADragAndDeleteWriteWhatTheMappingWritesAndUndoGivesBackTheBytesBefore)
{
    FluteWindow flute;
    auto* map = flute.map;
    ASSERT_TRUE (pumpUntil ([&] { return flute.isReady(); }, 20000))
        << "the folder was not read; the window says: " << Access::getStatus (*map);

    const auto plain = flute.writtenBy (flute.options);
    auto& keys = flute.keys();
    const auto c4 = flute.lineOf ("Flute C4.wav");
    ASSERT_GE (c4, 0);
    const auto zone = keys.getZoneBounds (c4);
    const auto hiKey = Access::getFolder (*map).plan.lines[(size_t) c4].entry.hiNote;
    ASSERT_TRUE (hiKey + 3 <= keys.getLastKey()) << "the view ends at " << keys.getLastKey();

    // From just inside the right edge to the boundary after three keys more.
    const auto keyWidth = keys.getKeyCentre (hiKey + 1).x - keys.getKeyCentre (hiKey).x;
    const auto target = keys.getKeyCentre (hiKey + 4).x - keyWidth / 2.0f;
    flute.drag ({ zone.getRight() - 2.0f, zone.getCentreY() }, { target, zone.getCentreY() });

    const auto& choices = Access::getFolder (*map).options.sampleChoices;
    ASSERT_EQ (choices.count ("Flute C4.wav"), 1u)
        << "the drag chose nothing; the window says: " << Access::getStatus (*map);
    EXPECT_EQ (choices.at ("Flute C4.wav").hiNote, hiKey + 3);

    // A click on a zone selects it; Delete leaves it out, and it is drawn where it was.
    const auto g4 = flute.lineOf ("Flute G4.wav");
    ASSERT_GE (g4, 0);
    flute.clickZone (g4);
    ASSERT_EQ (keys.getSelectedFiles(), juce::StringArray ({ "Flute G4.wav" }));
    ASSERT_TRUE (flute.focus (keys));
    flute.key (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (isLeftOut (Access::getFolder (*map).options, "Flute G4.wav"))
        << "Delete left nothing out; the window says: " << Access::getStatus (*map);
    EXPECT_EQ (flute.lineOf ("Flute G4.wav"), -1);
    EXPECT_EQ (keys.getSelectedFiles(), juce::StringArray ({ "Flute G4.wav" })) << "the selection went with the line";

    MapOptions chosen = flute.options;
    chosen.sampleChoices["Flute C4.wav"].hiNote = hiKey + 3;
    chosen.sampleChoices["Flute G4.wav"].leftOut = true;
    const auto edited = flute.create();
    const auto choicesFile = getChoicesFile (flute.folder);
    ASSERT_TRUE (choicesFile.existsAsFile()) << "Create kept no choices";
    EXPECT_EQ (edited, flute.writtenBySorvaneBatch());
    EXPECT_EQ (edited, flute.writtenBy (chosen));
    EXPECT_NE (edited, plain);

    // Ctrl+Z as many times as there were edits gives back the first bytes; one more does nothing.
    for (int i = 0; i < 3; ++i)
        flute.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));

    EXPECT_TRUE (Access::getFolder (*map).options.sampleChoices.empty());
    EXPECT_EQ (flute.create(), plain);
    EXPECT_FALSE (choicesFile.exists()) << "the choices file still holds the edits undone";

    flute.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
    MapOptions redone = flute.options;
    redone.sampleChoices["Flute C4.wav"].hiNote = hiKey + 3;
    EXPECT_EQ (flute.create(), flute.writtenBy (redone));
    flute.key (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (flute.create(), edited) << "Ctrl+Y did not redo the leaving out";

    // The folder opened again in a new window finds its choices.
    flute.window.clearContentComponent();
    flute.map = new MapWindowComponent (flute.options, false);
    flute.window.setContentOwned (flute.map, true);
    flute.map->openFolders ({ flute.folder });
    ASSERT_TRUE (pumpUntil ([&] { return Access::isReady (*flute.map); }, 20000));
    EXPECT_TRUE (isLeftOut (Access::getFolder (*flute.map).options, "Flute G4.wav"));
    EXPECT_TRUE (Access::getTableLeftOut (*flute.map).contains ("Flute G4.wav"))
        << "the sample left out before is not listed, and so cannot be put back";
    EXPECT_EQ (flute.create(), edited);
}

// The inspector edits every zone selected: a tuning typed is taken, text that says no value is
// refused with a word and changes nothing; with all selected, a value they share is shown and one
// they do not is left blank; and the sample's waveform is read.
TEST (MapWindowEditing, TheInspectorTakesAFieldForTheSelectionOrRefusesItWithAWord)
{
    FluteWindow flute;
    auto* map = flute.map;
    ASSERT_TRUE (pumpUntil ([&] { return flute.isReady(); }, 20000))
        << "the folder was not read; the window says: " << Access::getStatus (*map);

    auto& keys = flute.keys();
    auto& inspector = Access::getInspector (*map);
    flute.clickZone (flute.lineOf ("Flute E4.wav"));

    const auto type = [&] (ChoiceField field, const juce::String& text)
    {
        auto& editor = inspector.getEditor (field);
        ASSERT_TRUE (flute.focus (editor));
        editor.selectAll();

        for (auto c : text)
            flute.key (juce::KeyPress ((int) c, {}, c));

        flute.key (juce::KeyPress (juce::KeyPress::returnKey));
    };

    type (ChoiceField::tuning, "-6");
    const auto& options = Access::getFolder (*map).options;
    ASSERT_EQ (options.sampleChoices.count ("Flute E4.wav"), 1u) << "the window says: " << Access::getStatus (*map);
    EXPECT_EQ (options.sampleChoices.at ("Flute E4.wav").tuningCents, -6);
    EXPECT_EQ (Access::getFolder (*map).plan.lines[(size_t) flute.lineOf ("Flute E4.wav")].entry.tuningCents, -6);
    EXPECT_EQ (inspector.getEditor (ChoiceField::tuning).getText(), "-6 cents");

    const auto before = options.sampleChoices.at ("Flute E4.wav").loNote;
    type (ChoiceField::keys, "high");
    EXPECT_TRUE (inspector.getMessage().startsWith ("Not taken")) << inspector.getMessage();
    EXPECT_EQ (options.sampleChoices.at ("Flute E4.wav").loNote, before);

    ASSERT_TRUE (flute.focus (keys));
    flute.key (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (keys.getSelectedFiles().size(), 3);
    EXPECT_EQ (inspector.getEditor (ChoiceField::velocities).getText(), "1 to 127");
    EXPECT_EQ (inspector.getEditor (ChoiceField::keys).getText(), "") << "the keys differ, and are shown as one";

    // The last selected sample's waveform, read off the message thread.
    auto& waveform = Access::getWaveform (*map);
    ASSERT_TRUE (pumpUntil ([&] { return waveform.getWaveform() != nullptr; }, 5000));
    EXPECT_EQ (waveform.getWaveform()->numFrames, 4410);
    EXPECT_FALSE (waveform.getWaveform()->isEmpty());
}

// A settle from the problems list is an edit like the others: two samples on one note made
// round-robin takes write what sorvane-batch writes from the choices file kept, and Ctrl+Z brings
// the problem back.
TEST (MapWindowEditing, ASettleIsWrittenAsSorvaneBatchWritesItAndUndone)
{
    FluteWindow strings ("Strings", { "Strings C4 a.wav", "Strings C4 b.wav", "Strings G4.wav" });
    auto* map = strings.map;
    ASSERT_TRUE (pumpUntil ([&] { return strings.isReady(); }, 20000))
        << "the folder was not read; the window says: " << Access::getStatus (*map);
    ASSERT_TRUE (Access::getFolder (*map).model.hasProblems) << "two samples on one note are no problem";

    // The button as the problems list shows it.
    std::function<juce::Button*(juce::Component&)> findButton = [&] (juce::Component& parent) -> juce::Button*
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child);
                button != nullptr && button->getButtonText() == "Round-robin takes")
                return button;

            if (auto* found = findButton (*child))
                return found;
        }

        return nullptr;
    };

    auto* takes = findButton (*map);
    ASSERT_NE (takes, nullptr) << "no Round-robin takes for two samples on one note";
    takes->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! Access::getFolder (*map).model.hasProblems; }, 5000))
        << "the settle left the problem; the window says: " << Access::getStatus (*map);

    const auto settled = strings.create();
    EXPECT_NE (settled.find ("seqPosition"), std::string::npos) << settled;
    EXPECT_EQ (settled, strings.writtenBySorvaneBatch());

    ASSERT_TRUE (strings.focus (strings.keys()));
    strings.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE (Access::getFolder (*map).model.hasProblems) << "Ctrl+Z left the settle";
    EXPECT_TRUE (Access::getFolder (*map).options.sampleChoices.empty());
}

// Shift and Ctrl add a zone to the selection or take it away, a band drawn from empty space
// selects the zones it touches, the selection outlives the plans made again after an edit and
// its undo, and an arrow key moves it to the next zone along the keys.
TEST (MapWindowEditing, TheSelectionGrowsByShiftCtrlAndABandAndOutlivesAReplan)
{
    FluteWindow flute ("Flute", { "Flute C4.wav", "Flute E4.wav", "Flute G4.wav" }, false);
    auto* map = flute.map;
    ASSERT_TRUE (pumpUntil ([&] { return flute.isReady(); }, 20000))
        << "the folder was not read; the window says: " << Access::getStatus (*map);

    auto& keys = flute.keys();
    const juce::StringArray c4e4 { "Flute C4.wav", "Flute E4.wav" };
    flute.clickZone (flute.lineOf ("Flute C4.wav"));
    flute.clickZone (flute.lineOf ("Flute E4.wav"), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (keys.getSelectedFiles(), c4e4);
    flute.clickZone (flute.lineOf ("Flute C4.wav"), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (keys.getSelectedFiles(), juce::StringArray ({ "Flute E4.wav" }));

    // Without spread keys each zone is its root's key alone: the band runs from the key below
    // C4, which is empty, to the one above E4.
    const auto zone = keys.getZoneBounds (flute.lineOf ("Flute C4.wav"));
    ASSERT_EQ (Access::getFolder (*map).plan.lines[(size_t) flute.lineOf ("Flute C4.wav")].entry.loNote, 60);
    flute.drag ({ keys.getKeyCentre (58).x, zone.getY() + 4.0f },
                { keys.getKeyCentre (65).x, zone.getBottom() - 4.0f });
    EXPECT_EQ (keys.getSelectedFiles(), c4e4) << "the band selected otherwise";

    ASSERT_TRUE (flute.focus (keys));
    flute.key (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (flute.lineOf ("Flute C4.wav"), -1);
    EXPECT_EQ (keys.getSelectedFiles(), c4e4) << "the samples left out left the selection";
    // The table lists those left out after the line left, in name order: E4's row is the third.
    EXPECT_EQ (Access::getTable (*map).getSelectedRow(), 2) << "the table's selection is not the map's";
    flute.key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_GE (flute.lineOf ("Flute C4.wav"), 0);
    EXPECT_EQ (keys.getSelectedFiles(), c4e4) << "the samples put back left the selection";
    EXPECT_EQ (Access::getTable (*map).getSelectedRow(), flute.lineOf ("Flute E4.wav"))
        << "the table's selection is not the map's";

    flute.key (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (keys.getSelectedFiles(), juce::StringArray ({ "Flute G4.wav" }));
}
