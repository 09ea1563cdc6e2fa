// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map read as a musician reads it, in a real window at its default size: every text fits
// the place it is drawn in (or says the whole on hover), a problem clicked shows its zone, Create
// all asks once about the presets there and sums up what it did, and folders opened together are
// counted together.
#include "MessageLoop.h"
#include "ModalBoxWatcher.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "mapwindow/FittedText.h"
#include "mapwindow/MapWindowComponent.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace sorvane
{
    struct MapWindowReadableTestAccess
    {
        static bool isSettled (const MapWindowComponent& window, size_t numFolders)
        {
            if (window.folders.size() != numFolders)
                return false;

            for (auto& folder : window.folders)
                if (! folder->snapshot.finished || ! window.isPlanCurrent (*folder))
                    return false;

            return true;
        }

        static void select (MapWindowComponent& window, const juce::File& folder)
        {
            for (int i = 0; i < (int) window.folders.size(); ++i)
                if (window.folders[(size_t) i]->folder == folder)
                    window.select (i);
        }
        static juce::String getStatus (const MapWindowComponent& window) { return window.labelStatus.getText(); }
        static KeyMapView& getMap (MapWindowComponent& window) { return window.mapView; }
        static LineTable& getTable (MapWindowComponent& window) { return window.lineTable; }
        static ProblemList& getProblems (MapWindowComponent& window) { return window.problemList; }
        static const MapModel& getModel (MapWindowComponent& window) { return window.getSelected()->model; }
    };
} // namespace sorvane

namespace
{
    using Access = MapWindowReadableTestAccess;

    /** A tone of this pitch as a WAV file, with a sampler chunk giving its note, tuning and loop
        where asked.
    */
    void writeTone (const juce::File& file, double midi, std::optional<unsigned> unityNote = {}, int centsSharp = 0)
    {
        SynthesisedSounds::Tone tone;
        tone.midi = midi;
        auto bytes = SynthesisedSounds::toWavFile (SynthesisedSounds::synthesise (tone));

        if (unityNote.has_value())
        {
            // The tone's chunks, then the sampler chunk: a fraction of a semitone sharp, and a loop.
            const auto fraction = (unsigned) ((double) centsSharp / 100.0 * 4294967296.0);
            bytes = SampleFileBytes::wavFile (
                { bytes.substr (12),
                  SampleFileBytes::wavSamplerChunk (*unityNote, fraction, { { 0, 22050, 55124 } }) });
        }

        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
    }

    /** Strings recorded every fourth, their notes, tunings and loops in their files; a harp named
        with middle C as C5, whose audio refutes its names and offers buttons to settle it.
    */
    struct Instruments
    {
        ScopedTempFolder temp;
        juce::File strings = temp.makeFolder ("Strings Sustain");
        juce::File harp = temp.makeFolder ("Harp");

        Instruments()
        {
            for (int note : { 43, 48, 53, 58, 63, 68 })
                writeTone (strings.getChildFile ("Strings Sustain " + juce::String (note) + " mf.wav"),
                           note + 0.12,
                           (unsigned) note,
                           12);

            writeTone (harp.getChildFile ("Harp C5.wav"), 60);
            writeTone (harp.getChildFile ("Harp G5.wav"), 67);
        }
    };

    struct MapWindow
    {
        juce::DocumentWindow window { "Sorvane Map", juce::Colours::black, 0 };
        MapWindowComponent* map = nullptr;

        MapWindow()
        {
            map = new MapWindowComponent (MapOptions {}, false);
            window.setContentOwned (map, true);
            window.setVisible (true);
        }

        bool open (const juce::Array<juce::File>& folders)
        {
            map->openFolders (folders);
            const auto settled = pumpUntil ([&] { return Access::isSettled (*map, (size_t) folders.size()); }, 30000);
            // The last plan is shown on the timer's next tick.
            pumpUntil ([] { return false; }, 200);
            return settled;
        }
    };

    /** How many lines a text takes in a font at a width. */
    int countLines (const juce::Font& font, const juce::String& text, int width)
    {
        juce::AttributedString attributed;
        attributed.append (text, font);
        juce::TextLayout layout;
        layout.createLayout (attributed, (float) juce::jmax (1, width));
        return layout.getNumLines();
    }

    /** Whether the text fits a place of this size in the font, on as many lines as its height holds. */
    bool fits (const juce::Font& font, const juce::String& text, int width, int height)
    {
        const auto lines = juce::jmax (1, (int) ((float) height / font.getHeight()));

        if (lines == 1)
            return getTextWidth (font, text) <= width;

        return countLines (font, text, width) <= lines;
    }

    /** Every text of the window that its place cuts: each label, button, heading and cell as the
        framework's look draws it; a cell cut says so only where its tooltip does not give the whole.
    */
    void findCutTexts (juce::Component& component, juce::StringArray& cut)
    {
        if (! component.isShowing() || component.getWidth() <= 0 || component.getHeight() <= 0)
            return;

        auto& look = component.getLookAndFeel();

        if (auto* label = dynamic_cast<juce::Label*> (&component))
        {
            const auto area = look.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());

            if (label->getText().isNotEmpty()
                && ! fits (look.getLabelFont (*label), label->getText(), area.getWidth(), area.getHeight()))
                cut.add ("label: " + label->getText() + " in " + area.toString());
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&component))
        {
            // As the look draws it: after a tick box as wide as its font is high, and some room.
            const auto fontSize = juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f);
            const auto width = toggle->getWidth() - juce::roundToInt (fontSize * 1.1f) - 10 - 2;

            if (getTextWidth (juce::Font (fontSize), toggle->getButtonText()) > width)
                cut.add ("toggle: " + toggle->getButtonText() + " in " + juce::String (width));
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (&component))
        {
            const auto font = look.getTextButtonFont (*button, button->getHeight());

            if (! fits (font, button->getButtonText(), button->getWidth() - 20, button->getHeight() - 4))
                cut.add ("button: " + button->getButtonText() + " in " + button->getBounds().toString());
        }
        else if (auto* table = dynamic_cast<juce::TableListBox*> (&component))
        {
            auto& header = table->getHeader();
            const juce::Font headingFont ((float) header.getHeight() * 0.5f, juce::Font::bold);

            if (header.getTotalWidth() > table->getVisibleRowWidth())
                cut.add ("the table's columns are wider than it: " + juce::String (header.getTotalWidth()) + " of "
                         + juce::String (table->getVisibleRowWidth()));

            for (int i = 0; i < header.getNumColumns (true); ++i)
            {
                const auto id = header.getColumnIdOfIndex (i, true);
                const auto width = header.getColumnWidth (id);

                if (getTextWidth (headingFont, header.getColumnName (id)) > width - 8)
                    cut.add ("heading: " + header.getColumnName (id) + " in " + juce::String (width));

                auto* lineTable = dynamic_cast<LineTable*> (table->getParentComponent());

                for (int row = 0; lineTable != nullptr && row < table->getModel()->getNumRows(); ++row)
                {
                    // A cell that shows less than its whole text gives the whole on hover.
                    const auto whole = lineTable->getWholeCellText (row, id);
                    const auto shown = lineTable->getShownCellText (row, id, width);
                    const auto shownWhole =
                        shown == whole
                        && getTextWidth (LineTable::getCellFont(), shown) <= width - LineTable::cellMargin;

                    if (! shownWhole && table->getModel()->getCellTooltip (row, id) != whole)
                        cut.add ("cell: " + whole + " in " + juce::String (width) + ", with the tooltip "
                                 + table->getModel()->getCellTooltip (row, id));
                }
            }
        }

        for (auto* child : component.getChildren())
            findCutTexts (*child, cut);
    }

    void saveScreenshot (juce::Component& window, const juce::String& name)
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("map-artefacts");
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds()), stream);
    }

    juce::Label* findLabel (juce::Component& component, const juce::String& text)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&component); label != nullptr && label->getText() == text)
            return label;

        for (auto* child : component.getChildren())
            if (auto* found = findLabel (*child, text))
                return found;

        return nullptr;
    }

    void click (juce::Component& window, juce::Component& target)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();

        for (const auto down : { true, false })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    at,
                                    down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }
} // namespace

// Columns as wide as their texts where they all fit; else the short forms where they save most,
// then the widest narrowed alike, never below a heading.
TEST (MapWindowReadable, ColumnsTakeTheirTextsWidthsAndNarrowByTheirShortFormsFirst)
{
    struct Case
    {
        const char* what;
        std::vector<ColumnNeed> needs;
        int available;
        std::vector<int> widths;
    };

    const Case cases[] = {
        { "all fit, the room left to the first", { { 50, 40, 30 }, { 80, 40, 30 } }, 200, { 120, 80 } },
        { "the one that saves most shortens",
          { { 60, 60, 30 }, { 100, 40, 30 }, { 90, 70, 30 } },
          200,
          { 70, 40, 90 } },
        { "both shorten", { { 60, 60, 30 }, { 100, 40, 30 }, { 90, 70, 30 } }, 175, { 65, 40, 70 } },
        { "the widest narrowed alike", { { 100, 100, 30 }, { 100, 100, 30 }, { 20, 20, 20 } }, 120, { 50, 50, 20 } },
        { "never below a heading", { { 100, 100, 80 }, { 100, 100, 30 } }, 100, { 80, 30 } },
        { "an empty column is its heading", { { 0, 0, 40 }, { 50, 50, 30 } }, 90, { 40, 50 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (fitColumns (c.needs, c.available), c.widths) << c.what;

    EXPECT_EQ (getShortForm ("D#2 (39)"), "D#2");
    EXPECT_EQ (getShortForm ("0-50 (C-1 to D3)"), "0-50");
    EXPECT_EQ (getShortForm ("Cello (old).wav"), "Cello (old).wav");
    EXPECT_EQ (getShortForm ("(39)"), "(39)");
}

// At the default size, with a table of loops and tunings and a list of problems with buttons,
// nothing the window shows is cut.
TEST (MapWindowReadable, EveryTextFitsItsPlaceAtTheDefaultSize)
{
    Instruments instruments;
    MapWindow window;
    ASSERT_EQ (window.window.getContentComponent()->getBounds().getWidth(), 1100);
    ASSERT_EQ (window.window.getContentComponent()->getBounds().getHeight(), 720);
    ASSERT_TRUE (window.open ({ instruments.strings, instruments.harp }))
        << "the folders were not read; the window says: " << Access::getStatus (*window.map);

    for (int i = 0; i < 2; ++i)
    {
        Access::select (*window.map, i == 0 ? instruments.strings : instruments.harp);
        pumpUntil ([] { return false; }, 200);
        const auto& model = Access::getModel (*window.map);
        SCOPED_TRACE (i == 0 ? "the strings" : "the harp");

        // What is shown is what the test means to show: loops and tunings, and problems to settle.
        if (i == 0)
        {
            ASSERT_EQ (model.rows.size(), 6u);
            EXPECT_EQ (model.rows[0].tuning, "-12 cents");
            EXPECT_TRUE (model.rows[0].loop.startsWith ("0.500")) << model.rows[0].loop;
        }
        else
        {
            ASSERT_TRUE (model.hasProblems);
            EXPECT_TRUE (std::any_of (model.problems.begin(),
                                      model.problems.end(),
                                      [] (const MapProblem& p) { return p.actions.size() >= 2; }));
        }

        saveScreenshot (window.window, i == 0 ? "readable-strings" : "readable-harp");
        juce::StringArray cut;
        findCutTexts (window.window, cut);
        EXPECT_TRUE (cut.isEmpty()) << cut.joinIntoString ("\n");

        // The problems' heading, drawn by the list itself, on no more than its two lines.
        auto& problems = Access::getProblems (*window.map);
        EXPECT_LE (countLines (juce::Font (14.0f), problems.getHeading(), problems.getWidth() - 4), 2)
            << problems.getHeading();
    }
}

// A problem's words clicked select the zone the map shows it over and bring the map to its note;
// over its column on the map, the tooltip is the problem's, not the zone's beneath.
TEST (MapWindowReadable, AProblemClickedSelectsItsZoneAndItsColumnTellsTheProblem)
{
    // G5 by its name, but it sounds G4: a problem at G5, over the zone of E4 that reaches there.
    ScopedTempFolder temp;
    const auto flute = temp.makeFolder ("Flute");
    writeTone (flute.getChildFile ("Flute C4.wav"), 60);
    writeTone (flute.getChildFile ("Flute E4.wav"), 64);
    writeTone (flute.getChildFile ("Flute G5.wav"), 67);

    MapWindow window;
    ASSERT_TRUE (window.open ({ flute }))
        << "the folder was not read; the window says: " << Access::getStatus (*window.map);

    const auto model = Access::getModel (*window.map);
    const auto problem = std::find_if (model.problems.begin(),
                                       model.problems.end(),
                                       [] (const MapProblem& p)
                                       { return p.diagnostic.fileName == "Flute G5.wav" && p.note.has_value(); });
    ASSERT_NE (problem, model.problems.end());
    ASSERT_EQ (*problem->note, 79);
    auto& map = Access::getMap (*window.map);

    // The map looks elsewhere first.
    map.showKey (0);
    ASSERT_FALSE (map.getFirstKey() <= 79 && 79 <= map.getLastKey());

    auto* words = findLabel (Access::getProblems (*window.map), problem->words);
    ASSERT_NE (words, nullptr) << problem->words;
    click (window.window, *words);
    pumpUntil ([] { return false; }, 100);

    ASSERT_GE (map.getSelectedLine(), 0) << "no zone was selected";
    EXPECT_EQ (model.rows[(size_t) map.getSelectedLine()].file, "Flute E4.wav");
    EXPECT_TRUE (map.getFirstKey() <= 79 && 79 <= map.getLastKey())
        << map.getFirstKey() << " to " << map.getLastKey() << " leaves out the problem's note";
    EXPECT_GE (Access::getTable (*window.map).getTable().getSelectedRow(), 0) << "the table selected no row";

    // The mouse over the problem's column, halfway up the zone beneath it.
    const auto keyCentre = map.getKeyCentre (79);
    const auto overColumn = juce::Point<float> (keyCentre.x, (float) map.getHeight() / 2.0f).roundToInt();
    juce::Desktop::setMousePosition (map.localPointToGlobal (overColumn));
    ASSERT_TRUE (pumpUntil ([&] { return map.getMouseXYRelative() == overColumn; }, 2000))
        << "the pointer did not move";
    EXPECT_TRUE (map.getTooltip().contains (problem->words)) << map.getTooltip();
    EXPECT_FALSE (map.getTooltip().contains ("Flute E4.wav")) << map.getTooltip();

    // Beside the column, the zone's own.
    const auto beside = juce::Point<float> (map.getKeyCentre (72).x, (float) map.getHeight() / 2.0f).roundToInt();
    juce::Desktop::setMousePosition (map.localPointToGlobal (beside));
    ASSERT_TRUE (pumpUntil ([&] { return map.getMouseXYRelative() == beside; }, 2000)) << "the pointer did not move";
    EXPECT_TRUE (map.getTooltip().startsWith ("Flute E4.wav")) << map.getTooltip();
}

// Folders opened together are counted together; Create all asks once what becomes of the presets
// there, and ends with a summary of each folder's outcome: Keep all keeps every byte, Replace all
// asks nothing more.
TEST (MapWindowReadable, CreateAllAsksOnceAndSumsUpWhatItWroteAndFoldersOpenedTogetherAreCounted)
{
    Instruments instruments;
    const auto violas = instruments.temp.makeFolder ("Violas");

    for (int note : { 48, 55 })
        writeTone (violas.getChildFile ("Violas " + juce::String (note) + ".wav"), note, (unsigned) note);

    const std::string oldPreset = "<?xml version=\"1.0\"?>\n<DecentSampler><groups><group>"
                                  "<sample path=\"old.wav\"/></group></groups></DecentSampler>\n";
    const juce::File presets[] { instruments.strings.getChildFile ("Strings Sustain.dspreset"),
                                 violas.getChildFile ("Violas.dspreset") };

    for (auto& preset : presets)
        ASSERT_TRUE (preset.replaceWithData (oldPreset.data(), oldPreset.size()));

    MapWindow window;
    ASSERT_TRUE (window.open ({ instruments.strings, instruments.harp, violas }))
        << "the folders were not read; the window says: " << Access::getStatus (*window.map);
    EXPECT_EQ (Access::getStatus (*window.map), "Opened 3 folders");

    auto* peer = window.window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto createAll = [&] (int answer)
    {
        ModalBoxWatcher watcher;
        watcher.answer = [answer] (const ModalBoxWatcher::Box& box)
        { return box.buttons.contains ("Replace all") ? answer : 1; };
        peer->handleKeyPress (
            juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
        pumpUntil ([&] { return watcher.getBoxes().size() >= 2; }, 5000);
        return watcher.getBoxes();
    };

    {
        SCOPED_TRACE ("Keep all");
        const auto boxes = createAll (0);
        ASSERT_EQ (boxes.size(), 2u) << "the window says: " << Access::getStatus (*window.map);
        EXPECT_EQ (boxes[0].buttons, (juce::StringArray { "Replace all", "Keep all", "Ask for each" }));
        EXPECT_TRUE (boxes[0].message.contains (presets[0].getFullPathName())) << boxes[0].message;
        EXPECT_TRUE (boxes[0].message.contains (presets[1].getFullPathName())) << boxes[0].message;

        const auto& summary = boxes[1].message;
        EXPECT_TRUE (summary.startsWith ("Create all: 0 presets written, 3 folders not written")) << summary;

        for (auto& preset : presets)
        {
            EXPECT_TRUE (summary.contains ("Kept " + preset.getFullPathName() + " as it was")) << summary;
            EXPECT_EQ (readBytes (preset), oldPreset) << "Keep all changed " << preset.getFullPathName();
        }

        EXPECT_TRUE (summary.contains (instruments.harp.getFullPathName() + ": ")
                     && summary.contains ("so nothing was written"))
            << summary;
        EXPECT_EQ (Access::getStatus (*window.map), "Create all: 0 presets written, 3 folders not written");
    }

    {
        SCOPED_TRACE ("Replace all");
        const auto boxes = createAll (1);
        ASSERT_EQ (boxes.size(), 2u) << "the window says: " << Access::getStatus (*window.map);
        const auto& summary = boxes[1].message;
        EXPECT_TRUE (summary.startsWith ("Create all: 2 presets written, 1 folder not written")) << summary;

        for (auto& preset : presets)
        {
            EXPECT_TRUE (summary.contains ("Written: " + preset.getFullPathName())) << summary;
            EXPECT_NE (readBytes (preset), oldPreset) << "Replace all left " << preset.getFullPathName();
        }

        // Those written come first.
        EXPECT_LT (summary.indexOf ("Written: "), summary.indexOf (instruments.harp.getFullPathName() + ": "))
            << summary;
    }
}

// The keyboard never lands on a control out of sight: each problem's button Tab reaches is
// scrolled into the list's view.
TEST (MapWindowReadable, TabScrollsEachButtonItReachesIntoView)
{
    Instruments instruments;
    MapWindow window;
    ASSERT_TRUE (window.open ({ instruments.harp }))
        << "the folder was not read; the window says: " << Access::getStatus (*window.map);

    auto& problems = Access::getProblems (*window.map);
    auto* viewport = dynamic_cast<juce::Viewport*> (problems.getChildComponent (0));
    ASSERT_NE (viewport, nullptr);
    const auto isInView = [viewport] (juce::Component& c)
    {
        const auto area = viewport->getViewedComponent()->getLocalArea (&c, c.getLocalBounds());
        return viewport->getViewArea().contains (area);
    };

    std::vector<juce::Button*> buttons;

    for (auto* child : viewport->getViewedComponent()->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);

    ASSERT_GE (buttons.size(), 3u);
    ASSERT_FALSE (std::all_of (buttons.begin(), buttons.end(), [&] (auto* b) { return isInView (*b); }))
        << "every button is in view already, which tests nothing";

    buttons.front()->grabKeyboardFocus();
    auto* peer = window.window.getPeer();
    ASSERT_NE (peer, nullptr);
    int reached = 0;

    for (int i = 0; i < 8; ++i)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (focused == nullptr || ! problems.isParentOf (focused))
            break;

        ++reached;
        EXPECT_TRUE (isInView (*focused)) << "Tab landed on " << focused->getName() << " out of sight";
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
        pumpUntil ([] { return false; }, 50);
    }

    EXPECT_GE (reached, 3) << "Tab left the problems' buttons early";
}

namespace
{
    /** Answers each library box as a musician would, seeing the whole box. */
    class LibraryBoxes final : private juce::Timer
    {
    public:
        explicit LibraryBoxes (std::function<int (juce::AlertWindow&, int)> answerBox) : answer (std::move (answerBox))
        {
            startTimer (40);
        }

        ~LibraryBoxes() override { stopTimer(); }

        int count = 0;

    private:
        void timerCallback() override
        {
            auto* manager = juce::ModalComponentManager::getInstance();

            for (int i = manager->getNumModalComponents(); --i >= 0;)
            {
                // The box has had its first ticks to take the keyboard.
                if (auto* box = dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (i));
                    box != nullptr && box->isShowing() && ++ticks > 2)
                {
                    ticks = 0;
                    box->exitModalState (answer (*box, count++));
                }
            }
        }

        std::function<int (juce::AlertWindow&, int)> answer;
        int ticks = 0;
    };

    void findToggles (juce::Component& component, std::vector<juce::ToggleButton*>& toggles)
    {
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&component))
            toggles.push_back (toggle);

        for (auto* child : component.getChildren())
            findToggles (*child, toggles);
    }
} // namespace

// The library box is named after its folders, has the keyboard in its first field, offers the
// presets on disk ticked, and after a failed write opens again with what was typed; the presets
// left unticked stay out of the library.
TEST (MapWindowReadable, TheLibraryBoxOffersThePresetsOnDiskAndKeepsWhatWasTypedAfterAFailure)
{
    ScopedTempFolder temp;
    const juce::File folders[] { temp.makeFolder ("Piano Hard"), temp.makeFolder ("Piano Soft") };

    for (auto& folder : folders)
    {
        const auto sample = folder.getFileName() + " C4.wav";
        writeTone (folder.getChildFile (sample), 60);
        const auto preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DecentSampler>\n  <groups>\n    <group>\n"
                            "      <sample path=\""
                            + sample
                            + "\" rootNote=\"60\" loNote=\"0\" hiNote=\"127\"/>\n    </group>\n  </groups>\n"
                              "</DecentSampler>\n";
        ASSERT_TRUE (folder.getChildFile (folder.getFileName() + ".dspreset").replaceWithText (preset));
    }

    MapWindow window;
    ASSERT_TRUE (window.open ({ folders[0], folders[1] }))
        << "the folders were not read; the window says: " << Access::getStatus (*window.map);

    const auto library = temp.get().getChildFile ("Piano.dslibrary");
    std::vector<juce::String> messages;
    LibraryBoxes boxes (
        [&] (juce::AlertWindow& box, int count) -> int
        {
            messages.push_back (box.getDescription());
            auto* file = box.getTextEditor ("file");
            auto* version = box.getTextEditor ("version");
            std::vector<juce::ToggleButton*> toggles;
            findToggles (box, toggles);

            if (count == 0)
            {
                EXPECT_EQ (file->getText(), library.getFullPathName());
                EXPECT_EQ (box.getTextEditor ("name")->getText(), "Piano");
                EXPECT_TRUE (file->hasKeyboardFocus (false)) << "the keyboard is not in the first field";
                if (toggles.size() != 2)
                {
                    ADD_FAILURE() << toggles.size() << " presets offered";
                    return 0;
                }

                EXPECT_EQ (toggles[0]->getButtonText(), "Piano Hard");
                EXPECT_TRUE (toggles[0]->getToggleState() && toggles[1]->getToggleState());

                // A version the library refuses, and the hard piano left out.
                version->setText ("one");
                box.getTextEditor ("name")->setText ("My Piano");
                toggles[0]->setToggleState (false, juce::dontSendNotification);
                return 1;
            }

            if (count == 1)
            {
                // Opened again as it was left.
                EXPECT_EQ (version->getText(), "one");
                EXPECT_EQ (box.getTextEditor ("name")->getText(), "My Piano");
                EXPECT_TRUE (toggles.size() == 2 && ! toggles[0]->getToggleState() && toggles[1]->getToggleState());
                version->setText ("1.0.0");
                return 1;
            }

            ADD_FAILURE() << "a third box";
            return 0;
        });

    auto* peer = window.window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier, 0));

    // The presets on disk are looked for off the message thread: the box comes once they are found.
    ASSERT_TRUE (pumpUntil ([&messages] { return messages.size() >= 2; }, 5000));
    ASSERT_EQ (messages.size(), 2u) << "the window says: " << Access::getStatus (*window.map);
    EXPECT_TRUE (messages[1].contains ("The library was not written")) << messages[1];
    ASSERT_TRUE (library.existsAsFile()) << "the window says: " << Access::getStatus (*window.map);

    juce::ZipFile zip (library);
    juce::StringArray entries;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        entries.add (zip.getEntry (i)->filename);

    EXPECT_TRUE (entries.contains ("Piano Soft/Piano Soft.dspreset")) << entries.joinIntoString (", ");
    EXPECT_TRUE (entries.contains ("Piano Soft/Piano Soft C4.wav")) << entries.joinIntoString (", ");
    EXPECT_FALSE (entries.joinIntoString (",").contains ("Piano Hard")) << entries.joinIntoString (", ");
}
