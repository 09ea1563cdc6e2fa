// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapWindowComponent.h"

#include "AudioSettingsBox.h"
#include "MapBoxes.h"
#include "MapColours.h"
#include "MapWords.h"
#include "ScrollIntoView.h"

#include "desktop/DroppedFolder.h"
#include "desktop/FolderPanel.h"
#include "desktop/MessageBoxes.h"
#include "engine/MappedFolderJob.h"
#include "import/ImportJob.h"
#include "library/LibraryJob.h"
#include "options/Plural.h"
#include "preset/PresetTemplate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace sorvane
{
    static const std::initializer_list<std::pair<MapMode, const char*>> modeChoices { { MapMode::automatic, "auto" },
                                                                                      { MapMode::names, "names" },
                                                                                      { MapMode::files, "files" },
                                                                                      { MapMode::pitch, "pitch" },
                                                                                      { MapMode::drums, "drums" } };

    /** What came of writing, or planning to write, a folder's preset, in the status line's words. */
    static std::pair<juce::String, MapState> describeOutcome (const FolderOutcome& outcome, const juce::File& folder)
    {
        const auto name = folder.getFullPathName();

        switch (outcome.kind)
        {
            case FolderOutcome::Kind::written:
                return { "Written: " + outcome.presetFile.getFullPathName() + ", "
                             + plural (outcome.numEntries, "sample", "samples"),
                         MapState::fine };
            case FolderOutcome::Kind::planned:
                return { name + ": ready to write", MapState::fine };
            case FolderOutcome::Kind::noAudioFiles:
            case FolderOutcome::Kind::openFailed:
                return { name + ": no samples to write"
                             + (outcome.failureReason.isEmpty() ? juce::String() : " (" + outcome.failureReason + ")"),
                         MapState::problem };
            case FolderOutcome::Kind::readFailed:
                return { name + ": the folder could not be read to its end (" + outcome.failureReason
                             + "), so nothing was written",
                         MapState::problem };
            case FolderOutcome::Kind::noFolderName:
                return { name + ": the top folder of a drive has no name to give its preset", MapState::problem };
            case FolderOutcome::Kind::problems:
            {
                int problems = 0;

                for (auto& d : outcome.diagnostics)
                    problems += d.severity == Diagnostic::Severity::problem ? 1 : 0;

                return { name + ": " + plural (problems, "problem keeps", "problems keep")
                             + " it from its preset, so nothing was written",
                         MapState::problem };
            }
            case FolderOutcome::Kind::keptExisting:
                return { outcome.presetFile.getFullPathName() + " was kept as it was", MapState::notice };
            case FolderOutcome::Kind::backupFailed:
                return { outcome.presetFile.getFullPathName() + " could not be kept as its backup ("
                             + outcome.failureReason + "), so nothing was written",
                         MapState::problem };
            case FolderOutcome::Kind::writeFailed:
                return { outcome.presetFile.getFullPathName() + " could not be written (" + outcome.failureReason + ")",
                         MapState::problem };
        }

        return {};
    }

    // A toggle as wide as its tick and its words, as the framework draws them at the row's height.
    static int getToggleWidth (const juce::ToggleButton& toggle)
    {
        return 32 + (int) std::ceil (juce::Font (15.0f).getStringWidthFloat (toggle.getButtonText()));
    }

    static void styleLabel (juce::Label& label, float size = 14.0f)
    {
        label.setFont (juce::Font (size));
        label.setColour (juce::Label::textColourId, MapColours::text);
        label.setJustificationType (juce::Justification::centredLeft);
    }

    MapWindowComponent::MapWindowComponent (const MapOptions& options, bool recursive)
        // One core is left to the message thread, so that listening on every other one never
        // keeps the window from answering.
        : pool (juce::jmax (1, juce::SystemStats::getNumCpus() - 1), 0, juce::Thread::Priority::low)
        , planner (1, 0, juce::Thread::Priority::low)
        , startOptions (options)
    {
        setTitle ("Sorvane Map");
        setUpButtons();
        setUpOptionControls (recursive);
        setUpViews();
        setUpKeyboard();
        setUpEditing();

        showOptions (startOptions);
        btnCancel.setEnabled (false);
        setSize (1100, 720);
        juce::Desktop::getInstance().addFocusChangeListener (this);
        startTimer (40);
    }

    void MapWindowComponent::setUpButtons()
    {
        const std::initializer_list<std::pair<juce::Button*, const char*>> buttons {
            { &btnBrowse, "Open a folder of samples, or a Hydrogen kit's folder (Ctrl+O)" },
            { &btnImport,
              "Open an instrument to bring over: an .sfz file, a SoundFont (.sf2) or a .h2drumkit (Ctrl+I)" },
            { &btnCreate, "Write the selected folder's preset (Ctrl+S)" },
            { &btnCreateAll, "Write the preset of every folder that is ready (Ctrl+Shift+S)" },
            { &btnLibrary, "Pack the presets written into a Decent Sampler library (Ctrl+L)" },
            { &btnCancel, "Stop reading and listening" },
            { &toggleSpread, "Share the keys between the roots out among them" },
            { &togglePitchCheck, "Check every note against the pitch the audio sounds" },
            { &toggleTrim, "Play each sample from just before its sound, past the silence recorded before it" },
            { &toggleChoke,
              "In a drum kit, let the closed and pedal hi-hats silence the open one, as a real hi-hat does" },
            { &toggleRecursive, "List the folders of samples below a folder opened" },
            { &togglePlayKeys,
              "Play the map from the computer keyboard: A to L the white keys from C, W E T Y U O P the "
              "black ones, Z and X an octave down and up" },
            { &btnAudio, "Choose the audio output the map plays on" }
        };

        for (auto& [button, tooltip] : buttons)
        {
            button->setTooltip (tooltip);
            addAndMakeVisible (*button);
        }

        for (auto* toggle :
             { &toggleSpread, &togglePitchCheck, &toggleTrim, &toggleChoke, &toggleRecursive, &togglePlayKeys })
            toggle->setColour (juce::ToggleButton::textColourId, MapColours::text);

        btnBrowse.onClick = [this] { browse(); };
        btnImport.onClick = [this] { browseForInstrument(); };
        btnCreate.onClick = [this] { createSelected(); };
        btnCreateAll.onClick = [this] { createAll(); };
        btnLibrary.onClick = [this] { makeLibrary(); };
        btnCancel.onClick = [this] { cancelReading(); };
        btnAudio.onClick = [this] { showAudioSettings(); };
        togglePlayKeys.onClick = [this]
        {
            if (togglePlayKeys.getToggleState())
                sayWhereNothingSounds();
            else
                releaseComputerKeys (true);
        };
    }

    void MapWindowComponent::setUpOptionControls (bool recursive)
    {
        int id = 1;

        for (auto& [mode, text] : modeChoices)
            comboMode.addItem (text, id++);

        comboMode.setTitle ("Map by");
        comboMode.setTooltip ("Where each sample's root comes from: auto (the file's note, else the name's), the "
                              "names, the files, or the pitch the audio sounds");
        comboMiddleC.addItemList ({ "C3", "C4", "C5" }, 1);
        comboMiddleC.setTitle ("Middle C");
        comboMiddleC.setTooltip ("How the names count octaves: the name of MIDI note 60");
        comboLoops.addItemList ({ "the file's", "found", "none" }, 1);
        comboLoops.setTitle ("Loops");
        comboLoops.setTooltip ("The files' own loops; found: and where a sustained sample has none, one found in "
                               "its sustain (crossfaded where no seam is clean); none: no loops");

        comboLayers.addItemList ({ "names", "loudness" }, 1);
        comboLayers.setTitle ("Layers");
        comboLayers.setTooltip ("How velocity layers named by words or numbers share the velocities: evenly in the "
                                "order of their names, or placed by how loud each one sounds");

        for (auto* combo : { &comboMode, &comboMiddleC, &comboLoops, &comboLayers })
        {
            addAndMakeVisible (*combo);
            combo->onChange = [this] { changeOptions (getOptionsFromControls()); };
        }

        for (auto* toggle : { &toggleSpread, &togglePitchCheck, &toggleTrim, &toggleChoke })
            toggle->onClick = [this] { changeOptions (getOptionsFromControls()); };

        toggleRecursive.setToggleState (recursive, juce::dontSendNotification);
    }

    void MapWindowComponent::setUpViews()
    {
        for (auto* label : { &labelMode, &labelMiddleC, &labelLoops, &labelLayers, &labelStatus, &labelFolder })
        {
            styleLabel (*label);
            addAndMakeVisible (*label);
        }

        labelFolder.setFont (juce::Font (16.0f));
        labelStatus.setText ("Open a folder of samples: Browse, drop it here, or name it on the command line.",
                             juce::dontSendNotification);

        progress.setColour (juce::ProgressBar::foregroundColourId, MapColours::root);
        progress.setTextToDisplay ("");
        addAndMakeVisible (progress);

        addAndMakeVisible (folderList);
        addAndMakeVisible (mapView);
        addAndMakeVisible (lineTable);
        addAndMakeVisible (problemList);

        folderList.onSelectionChanged = [this] (int row) { select (row); };
        mapView.onSelectionChanged = [this] (int)
        {
            lineTable.setSelectedLine (getTableLine());
            showSelection();
        };
        mapView.onNoteDown = [this] (int note, int velocity)
        {
            sayWhereNothingSounds();
            audition.noteOn (note, velocity);
        };
        mapView.onNoteUp = [this] (int note) { audition.noteOff (note); };
        audition.onProblem = [this] (const juce::String& problem) { setStatus (problem, MapState::problem); };
        lineTable.onSelectionChanged = [this] (int line)
        {
            selectTableLine (line);
            showSelection();
        };
        problemList.onButtonMade = [this] (juce::Button& button) { button.addKeyListener (&heldKeys); };
        problemList.onProblemClicked = [this] (const MapProblem& problem)
        {
            // The problem's zone is selected, and the map brought to the note it is shown at.
            if (auto* folder = getSelected())
            {
                const auto line = findProblemLine (folder->model, problem);
                mapView.setSelectedLine (line);
                lineTable.setSelectedLine (line);

                if (problem.note.has_value())
                    mapView.showKey (*problem.note);
            }
        };
        problemList.onAction = [this] (const ProblemAction& action)
        {
            if (auto* folder = getSelected())
            {
                changeOptions (applyAction (folder->options, action), action.label);

                // The button pressed has gone with the problem it settled: the keyboard goes on
                // from the map, which shows what the choice did.
                mapView.grabKeyboardFocus();
            }
        };
    }

    void MapWindowComponent::setUpKeyboard()
    {
        // The keyboard follows the work: opening, writing, the options, then the folders, the map,
        // the lines and the problems' buttons.
        int order = 0;

        for (auto* control : std::initializer_list<juce::Component*> {
                 &btnBrowse,       &btnImport,      &btnCreate,    &btnCreateAll, &btnLibrary,   &btnCancel,
                 &toggleRecursive, &comboMode,      &comboMiddleC, &comboLoops,   &toggleSpread, &togglePitchCheck,
                 &toggleTrim,      &comboLayers,    &toggleChoke,  &folderList,   &mapView,      &lineTable,
                 &problemList,     &togglePlayKeys, &btnAudio })
            control->setExplicitFocusOrder (++order);

        for (auto* button : std::initializer_list<juce::Button*> { &btnBrowse,
                                                                   &btnImport,
                                                                   &btnCreate,
                                                                   &btnCreateAll,
                                                                   &btnLibrary,
                                                                   &btnCancel,
                                                                   &toggleSpread,
                                                                   &togglePitchCheck,
                                                                   &toggleTrim,
                                                                   &toggleChoke,
                                                                   &toggleRecursive,
                                                                   &togglePlayKeys,
                                                                   &btnAudio })
            button->addKeyListener (&heldKeys);
    }

    MapWindowComponent::~MapWindowComponent()
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        stopTimer();

        if (shortcutWindow != nullptr)
            shortcutWindow->removeKeyListener (&shortcutsFromWindow);

        // The readings stop and wait for their jobs before the pool goes, those the walks began
        // among them.
        for (auto& folder : folders)
        {
            if (folder->reading != nullptr)
                folder->reading->cancel();

            if (folder->imported != nullptr && folder->imported->reading != nullptr)
                folder->imported->reading->cancel();
        }

        for (auto& walk : walks)
        {
            const juce::ScopedLock sl (walk->lock);
            walk->closed = true;
            walk->readings.clear();
        }

        // The choices changed since they were kept are kept as the window goes.
        for (auto& folder : folders)
            if (folder->imported == nullptr)
                saveChoices (folder->folder, folder->options, folder->contents, folder->choices);

        folders.clear();
        waveforms.cancelAll();
        pool.removeAllJobs (true, 10000);
        planner.removeAllJobs (true, 10000);
        importWriter.removeAllJobs (true, 10000);
    }

    //==============================================================================
    void MapWindowComponent::paint (juce::Graphics& g)
    {
        g.fillAll (MapColours::background);
        timings.reached ("painted");
    }

    void MapWindowComponent::paintOverChildren (juce::Graphics& g)
    {
        timings.painted();

        // The framework's buttons do not show the keyboard focus: outline the one that has it.
        if (auto* control = getFocusedControl(); control != nullptr && control != &mapView && control != &inspector)
        {
            g.setColour (MapColours::focus);
            g.drawRect (control->getBounds().expanded (2), 2);
        }
    }

    void MapWindowComponent::resized()
    {
        auto area = getLocalBounds().reduced (8);

        auto top = area.removeFromTop (26);

        // The buttons keep their widths unless the row is short of room for the progress bar and
        // the toggles beside them; then each narrows towards its text, and their gaps close up.
        const std::initializer_list<juce::TextButton*> buttons { &btnBrowse,    &btnImport,  &btnCreate,
                                                                 &btnCreateAll, &btnLibrary, &btnCancel };
        const auto besideButtons = getToggleWidth (toggleRecursive) + 8 + 80 + 6 + getToggleWidth (togglePlayKeys) + 8;
        const auto roomForButtons = top.getWidth() - besideButtons - 140;
        const auto naturalWidth = 5 * 92 + 110 + 6 * 8;
        const auto narrow = roomForButtons < naturalWidth;
        const auto shrink = narrow ? juce::jmax (0.0, (double) (roomForButtons - 6 * 4) / (naturalWidth - 6 * 8)) : 1.0;

        for (auto* button : buttons)
        {
            const auto natural = button == &btnLibrary ? 110 : 92;
            const auto width =
                narrow ? juce::jmin (
                    natural, juce::jmax (button->getBestWidthForHeight (26), juce::roundToInt (natural * shrink)))
                       : natural;
            button->setBounds (top.removeFromLeft (width));
            top.removeFromLeft (narrow ? 4 : 8);
        }

        // What Browse opens beside it, and the map's audition beside its output.
        toggleRecursive.setBounds (top.removeFromLeft (getToggleWidth (toggleRecursive)).reduced (0, 1));
        top.removeFromLeft (8);
        btnAudio.setBounds (top.removeFromRight (80));
        top.removeFromRight (6);
        togglePlayKeys.setBounds (top.removeFromRight (getToggleWidth (togglePlayKeys)).reduced (0, 1));
        top.removeFromRight (8);
        // A row too short for the progress bar's words gives it the status line's end instead.
        const auto progressInTop = top.getWidth() >= 140;

        if (progressInTop)
            progress.setBounds (top.reduced (0, 2));

        area.removeFromTop (8);

        layOutOptions (area);

        area.removeFromTop (4);
        auto statusRow = area.removeFromTop (22);

        if (! progressInTop)
        {
            progress.setBounds (statusRow.removeFromRight (200).reduced (0, 1));
            statusRow.removeFromRight (8);
        }

        labelStatus.setBounds (statusRow);
        area.removeFromTop (4);

        folderList.setBounds (area.removeFromLeft (170));
        area.removeFromLeft (8);
        labelFolder.setBounds (area.removeFromTop (22));
        mapView.setBounds (area.removeFromTop (juce::jmax (200, (area.getHeight() - editingHeight) * 52 / 100)));
        area.removeFromTop (6);
        layOutEditing (area.removeFromTop (editingHeight));
        area.removeFromTop (8);
        problemList.setBounds (area.removeFromRight (juce::jmax (240, area.getWidth() * 27 / 100)));
        area.removeFromRight (8);
        lineTable.setBounds (area);
    }

    void MapWindowComponent::layOutOptions (juce::Rectangle<int>& area)
    {
        // Each control with what stands before it; a row that has no room for one goes on in a
        // second row, so that a narrow window shows every option whole.
        struct Item
        {
            juce::Component* label;
            int labelWidth;
            juce::Component* control;
            int width, gapBefore;
        };

        const Item items[] = { { &labelMode, 56, &comboMode, 110, 0 },
                               { &labelMiddleC, 62, &comboMiddleC, 64, 14 },
                               { &labelLoops, 50, &comboLoops, 96, 14 },
                               { nullptr, 0, &toggleSpread, getToggleWidth (toggleSpread), 14 },
                               { nullptr, 0, &togglePitchCheck, getToggleWidth (togglePitchCheck), 4 },
                               { nullptr, 0, &toggleTrim, getToggleWidth (toggleTrim), 4 },
                               { &labelLayers, 48, &comboLayers, 96, 12 },
                               { nullptr, 0, &toggleChoke, getToggleWidth (toggleChoke), 12 } };

        // Where the row is only a little short (a wider typeface), the gaps close up first.
        int needed = 0, neededTight = 0;

        for (auto& item : items)
        {
            needed += item.gapBefore + item.labelWidth + item.width;
            neededTight += juce::jmin (item.gapBefore, 4) + item.labelWidth + item.width;
        }

        const auto tight = needed > area.getWidth() && neededTight <= area.getWidth();
        auto row = area.removeFromTop (24);

        for (auto& item : items)
        {
            const auto gap = row.getX() > area.getX() ? (tight ? juce::jmin (item.gapBefore, 4) : item.gapBefore) : 0;

            if (gap + item.labelWidth + item.width > row.getWidth() && row.getX() > area.getX())
            {
                area.removeFromTop (4);
                row = area.removeFromTop (24);
            }
            else
            {
                row.removeFromLeft (gap);
            }

            if (item.label != nullptr)
                item.label->setBounds (row.removeFromLeft (item.labelWidth));

            item.control->setBounds (row.removeFromLeft (item.width));
        }
    }

    juce::Component* MapWindowComponent::getFocusedControl() const
    {
        for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
            if (c->getParentComponent() == this)
                return c;

        return nullptr;
    }

    void MapWindowComponent::globalFocusChanged (juce::Component* focusedComponent)
    {
        // A key held as the keyboard goes elsewhere would never be seen to come up.
        if (focusedComponent == nullptr || ! isParentOf (focusedComponent))
            releaseComputerKeys (true);
        else
            scrollIntoView (*focusedComponent);

        // Where the keyboard was last inside the window, for keys sent to it after it has gone.
        if (focusedComponent != nullptr && isParentOf (focusedComponent))
            lastEditingFocus = isEditingControl (*focusedComponent) ? focusedComponent : nullptr;

        repaint();
    }

    bool MapWindowComponent::keyPressed (const juce::KeyPress& key)
    {
        if (handleShortcut (key) || playComputerKey (key))
            return true;

        // Buttons answer Return themselves; space presses them as it does elsewhere on the desktop.
        if (key == juce::KeyPress::spaceKey)
        {
            for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
            {
                if (auto* button = dynamic_cast<juce::Button*> (c))
                {
                    button->triggerClick();
                    return true;
                }
            }
        }

        return false;
    }

    bool MapWindowComponent::ShortcutsFromWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
    {
        // With a control of the window focused, the key has been offered to the window already.
        return ! owner.hasKeyboardFocus (true)
               && (owner.handleShortcut (key) || owner.handEditingKey (key) || owner.playComputerKey (key));
    }

    bool MapWindowComponent::ShortcutsFromWindow::keyStateChanged (bool isKeyDown, juce::Component*)
    {
        return ! owner.hasKeyboardFocus (true) && owner.keyStateChanged (isKeyDown);
    }

    bool MapWindowComponent::keyStateChanged (bool isKeyDown)
    {
        if (! isKeyDown)
            releaseComputerKeys (false);

        return false;
    }

    void MapWindowComponent::parentHierarchyChanged()
    {
        auto* top = getTopLevelComponent();

        if (top == shortcutWindow.getComponent())
            return;

        if (shortcutWindow != nullptr)
            shortcutWindow->removeKeyListener (&shortcutsFromWindow);

        shortcutWindow = top != this ? top : nullptr;

        if (shortcutWindow != nullptr)
            shortcutWindow->addKeyListener (&shortcutsFromWindow);
    }

    bool MapWindowComponent::handleShortcut (const juce::KeyPress& key)
    {
        // As the keys were held with it, however late the key is read.
        const auto mods = getModifiersPressedWith (key);
        const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

        if (mods.isCtrlDown() && ! mods.isAltDown())
        {
            if (letter == 'O' && ! mods.isShiftDown())
                return browse(), true;

            if (letter == 'I' && ! mods.isShiftDown())
                return browseForInstrument(), true;

            if (letter == 'S')
                return (mods.isShiftDown() ? createAll() : createSelected()), true;

            if (letter == 'L' && ! mods.isShiftDown())
                return makeLibrary(), true;

            if (letter == 'Z' || (letter == 'Y' && ! mods.isShiftDown()))
                return undoEdit (letter == 'Y' || mods.isShiftDown()), true;

            // Ctrl+Q quits on every desktop, whichever control has the keyboard.
            if (letter == 'Q' && ! mods.isShiftDown())
            {
                juce::JUCEApplication::getInstance()->systemRequestedQuit();
                return true;
            }
        }

        return false;
    }

    bool MapWindowComponent::isInterestedInFileDrag (const juce::StringArray&) { return true; }

    void MapWindowComponent::filesDropped (const juce::StringArray& files, int, int)
    {
        juce::Array<juce::File> tops;

        for (auto& path : files)
        {
            // An instrument of another format's file is opened as its folder would be.
            if (const juce::File file (path); file.existsAsFile() && getSourceKind (file) != SourceKind::unknown)
            {
                tops.add (file);
                continue;
            }

            const auto dropped = resolveDroppedPath (path);

            if (dropped.kind == DroppedFolder::Kind::folder)
                tops.add (dropped.folder);
        }

        if (tops.isEmpty())
            setStatus ("Only folders and instruments (.sfz, .sf2, .h2drumkit) can be dropped here.", MapState::notice);
        else
            openFolders (tops);
    }

    //==============================================================================
    void MapWindowComponent::browse()
    {
        const auto startFolder = getFolderPanelStart (lastChosenFolder);
        beforeBox();

        const auto chosen = [&]() -> std::optional<juce::File>
        {
            // The panel the framework would show, run here so that its answer is taken exactly.
            if (std::optional<juce::File> answer; runDesktopFolderPanel ("Open Folder", startFolder, *this, answer))
                return answer;

            hideTooltips();
            juce::FileChooser chooser ("Open Folder", startFolder, juce::String(), true, false, nullptr);

            if (chooser.browseForDirectory())
                return chooser.getResult();

            return std::nullopt;
        }();

        afterBox();

        if (chosen.has_value())
        {
            lastChosenFolder = *chosen;
            openFolders ({ *chosen });
        }
    }

    void MapWindowComponent::openFolders (const juce::Array<juce::File>& given)
    {
        // A Hydrogen kit, an SFZ file or a SoundFont is imported; the rest are folders of samples.
        juce::Array<juce::File> tops;

        for (auto& top : given)
        {
            if (getSourceKind (top) != SourceKind::unknown)
                openImport (top);
            else
                tops.add (top);
        }

        if (tops.isEmpty())
            return;

        // What a folder found is read with, as a new folder takes the options the controls show.
        const auto listening = getListening (getOptionsFromControls());
        const auto recursive = toggleRecursive.getToggleState();
        juce::StringArray open;

        for (auto& folder : folders)
            open.add (folder->folder.getFullPathName());

        auto opening = std::make_shared<Opening>();
        opening->tops = tops;
        opening->walksLeft = tops.size();

        for (auto& top : tops)
        {
            ++walksRunning;
            juce::Component::SafePointer<MapWindowComponent> safe (this);
            auto walk = std::make_shared<Walk>();
            walk->opening = opening;
            walk->listening = listening;
            walks.push_back (walk);

            // The walk lists folders, which on a slow drive takes its time: off the message thread.
            // The folders it opens begin to be read as soon as they are listed, while the message
            // thread may still be drawing the window.
            pool.addJob (
                [this, safe, top, walk, recursive, open]
                {
                    auto visits = std::make_shared<std::vector<StampedVisit>>();

                    // Stamped as listed, so that a file that changes from here on is seen to.
                    for (auto& visit : walkFolders (top, std::numeric_limits<int>::max(), true, mappedSampleFormats))
                    {
                        auto stamp = stampListing (visit.contents);
                        auto choices = readFolderChoices (visit.folder);
                        visits->push_back ({ std::move (visit), std::move (stamp), std::move (choices) });
                    }

                    const auto topHasSamples =
                        ! visits->empty() && ! visits->front().visit.contents.samplePaths.isEmpty();

                    for (auto& [visit, stamp, choices] : *visits)
                    {
                        const auto path = visit.folder.getFullPathName();

                        if (! opensVisit (visit, top, topHasSamples, recursive) || open.contains (path))
                            continue;

                        // The window waits for the pool's jobs before it goes, and closes the walk
                        // first: while it is open, the pool and the cache are there.
                        const juce::ScopedLock sl (walk->lock);

                        if (walk->closed)
                            break;

                        if (walk->readings.count (path) == 0)
                            walk->readings[path] = std::make_unique<FolderReading> (
                                visit.folder, visit.contents, pool, cache, walk->listening);
                    }

                    juce::MessageManager::callAsync (
                        [safe, top, visits, walk]
                        {
                            if (safe != nullptr)
                                safe->addVisits (top, *visits, *walk, safe->toggleRecursive.getToggleState());
                        });
                });
        }

        setStatus ("Listing " + plural (tops.size(), "folder", "folders") + "...", MapState::fine);
    }

    std::unique_ptr<FolderReading> MapWindowComponent::Walk::take (const juce::File& folder, Listening wanted)
    {
        const juce::ScopedLock sl (lock);
        const auto found = readings.find (folder.getFullPathName());

        if (found == readings.end() || wanted != listening)
            return nullptr;

        auto reading = std::move (found->second);
        readings.erase (found);
        return reading;
    }

    bool MapWindowComponent::opensVisit (const FolderVisit& visit,
                                         const juce::File& top,
                                         bool topHasSamples,
                                         bool recursive)
    {
        // A folder of samples is opened alone unless the folders below are asked for; one without
        // samples opens the folders of samples below it.
        if (visit.unusableName.isNotEmpty() || (visit.folder != top && topHasSamples && ! recursive))
            return false;

        return ! visit.contents.samplePaths.isEmpty() || visit.contents.readError.isNotEmpty();
    }

    void MapWindowComponent::addVisits (const juce::File& top,
                                        const std::vector<StampedVisit>& visits,
                                        Walk& walk,
                                        bool recursive)
    {
        --walksRunning;
        timings.reached ("listed");

        const auto topHasSamples = ! visits.empty() && ! visits.front().visit.contents.samplePaths.isEmpty();
        int opened = 0, firstOpened = -1, changed = 0;
        juce::StringArray unusable;

        for (auto& stamped : visits)
        {
            const auto& visit = stamped.visit;

            if (visit.unusableName.isNotEmpty())
                unusable.add (visit.unusableName);

            if (! opensVisit (visit, top, topHasSamples, recursive))
                continue;

            const auto index = openVisit (stamped, walk, changed);
            ++opened;

            if (firstOpened < 0)
                firstOpened = index;
        }

        // The readings begun of folders not opened after all (the options or the folders open
        // changed meanwhile) stop here.
        {
            const juce::ScopedLock sl (walk.lock);
            walk.readings.clear();
        }

        walks.erase (std::remove_if (walks.begin(), walks.end(), [&] (auto& w) { return w.get() == &walk; }),
                     walks.end());

        // The folders opened at once are counted together, and told once the last walk is done.
        auto& opening = *walk.opening;
        opening.opened += opened;
        opening.changed += changed;
        opening.unusable.addArray (unusable);

        if (--opening.walksLeft == 0)
            tellOpened (opening);

        updateFolderList();

        if (firstOpened >= 0)
        {
            select (firstOpened);
            folderList.selectRow (firstOpened, false, true);
        }

        // What the walk's readings found so far is planned now rather than on the next tick.
        takeReadings (false);
    }

    void MapWindowComponent::tellOpened (const Opening& opening)
    {
        const auto from = opening.tops.size() == 1 ? opening.tops.getFirst().getFullPathName()
                                                   : plural (opening.tops.size(), "folder", "folders") + " given";
        const auto unusable =
            opening.unusable.isEmpty()
                ? juce::String()
                : ", and " + plural (opening.unusable.size(), "folder", "folders") + " whose names are not valid UTF-8";

        if (opening.opened == 0)
            return setStatus ((opening.tops.size() == 1 ? from + ": no samples here" : "No samples in the " + from)
                                  + unusable,
                              MapState::notice);

        setStatus ("Opened " + plural (opening.opened, "folder", "folders")
                       + (opening.tops.size() == 1 ? " from " + from : juce::String())
                       + (opening.changed == 0 ? juce::String()
                                               : ", "
                                                     + plural (opening.changed,
                                                               "folder read again: its files changed since",
                                                               "folders read again: their files changed since")),
                   MapState::fine);
    }

    int MapWindowComponent::openVisit (const StampedVisit& stamped, Walk& walk, int& changed)
    {
        const auto& [visit, stamp, choices] = stamped;

        // A folder already open is selected, and read again only where its reading was cancelled
        // or its files changed since it was listed, from what the cache kept of the files that
        // did not change.
        for (int i = 0; i < (int) folders.size(); ++i)
        {
            auto& folder = *folders[(size_t) i];

            if (folder.folder != visit.folder)
                continue;

            const auto cancelled = folder.snapshot.cancelled && ! folder.snapshot.finished;

            if (stamp != folder.stamp)
                ++changed;

            if (cancelled || stamp != folder.stamp)
                readAgain (folder, visit.contents, stamp);

            return i;
        }

        auto folder = std::make_unique<MapFolder>();
        folder->folder = visit.folder;
        folder->contents = visit.contents;
        folder->stamp = stamp;
        // A new folder takes the options the controls show, without another folder's choices, and
        // then those its choices file kept.
        auto fromControls = getOptionsFromControls();
        fromControls.rootChoices.clear();
        fromControls.sampleChoices.clear();
        folder->options = openWithChoices (folder->folder, fromControls, choices, folder->choices);

        if (folders.empty())
            timings.readingStarted();

        // The walk began reading it, unless the options it is read with changed meanwhile.
        folder->reading = walk.take (folder->folder, getListening (folder->options));

        if (folder->reading == nullptr)
            folder->reading = std::make_unique<FolderReading> (
                folder->folder, folder->contents, pool, cache, getListening (folder->options));
        folders.push_back (std::move (folder));
        return (int) folders.size() - 1;
    }

    void MapWindowComponent::readAgain (MapFolder& folder, FolderContents contents, ListingStamp stamp)
    {
        waveforms.forget (folder.folder);
        folder.reading = nullptr;
        folder.contents = std::move (contents);
        folder.stamp = std::move (stamp);
        folder.written = false;
        folder.reading = std::make_unique<FolderReading> (
            folder.folder, folder.contents, pool, cache, getListening (folder.options));
        folder.planned = false;
        folder.planning = nullptr;
        folder.mappedFromAllChunks = false;
        ++folder.planGeneration;

        // The map shows the folder as it is now at once, from what the cache kept.
        folder.snapshot = folder.reading->getSnapshot();
        replan (folder);

        if (&folder == getSelected())
            showSelected();

        updateFolderList();
    }

    bool MapWindowComponent::readAgainIfChanged (MapFolder& folder)
    {
        // A file renamed, added, removed or changed since the folder was listed would leave the
        // preset naming a file that is not there, or holding what the file no longer says: the
        // folder is read again instead, and the map redrawn.
        auto contentsNow =
            readFolderContents (folder.folder, std::numeric_limits<int>::max(), false, mappedSampleFormats);
        auto stampNow = stampListing (contentsNow);

        if (contentsNow.readToEnd && stampNow == folder.stamp)
            return false;

        readAgain (folder, std::move (contentsNow), std::move (stampNow));
        setStatus (folder.folder.getFullPathName()
                       + ": its files changed since it was read, so nothing was written: it is read again",
                   MapState::notice);
        return true;
    }

    bool MapWindowComponent::isPlanCurrent (const MapFolder& folder) const
    {
        if (folder.reading == nullptr || ! folder.planned || folder.planning != nullptr || ! folder.snapshot.finished)
            return false;

        return folder.reading->getSnapshot().version == folder.snapshot.version;
    }

    MapFolder* MapWindowComponent::getSelected() const
    {
        return selected >= 0 && selected < (int) folders.size() ? folders[(size_t) selected].get() : nullptr;
    }

    void MapWindowComponent::select (int index)
    {
        if (index == selected || index < 0 || index >= (int) folders.size())
            return;

        selected = index;
        showOptions (folders[(size_t) index]->options);
        folders[(size_t) index]->zoomed = folders[(size_t) index]->zoomedOnAll = false;
        mapView.setSelectedLine (-1);
        showSelected();
    }

    void MapWindowComponent::replan (MapFolder& folder)
    {
        // The files not read yet are left out: the map grows as they come in. A plan still being
        // made from older options is not taken.
        ++folder.planGeneration;
        folder.planning = nullptr;
        std::tie (folder.plan, folder.model) =
            planWithChoices (folder.snapshot, folder.options, folder.choices.notices);
        folder.planned = true;
    }

    void MapWindowComponent::startPlanning (MapFolder& folder, FolderReading::Snapshot snapshot)
    {
        if (snapshot.numRead == snapshot.numFiles)
            timings.reached ("planning");

        auto planning = std::make_shared<MapPlanning>();
        planning->snapshot = std::move (snapshot);
        planning->options = folder.options;
        planning->choicesNotices = folder.choices.notices;
        planning->generation = ++folder.planGeneration;
        // Until the map from every file's chunks is shown, each plan is taken, and the next made,
        // as soon as it is done; after that, on the timer's ticks.
        planning->hurried = ! folder.mappedFromAllChunks;
        folder.planning = planning;
        juce::Component::SafePointer<MapWindowComponent> safe (this);

        // The job holds the planning, and never the folder; the window only as a safe pointer that
        // the message thread reads.
        planner.addJob (
            [planning, safe]
            {
                std::tie (planning->plan, planning->model) =
                    planWithChoices (planning->snapshot, planning->options, planning->choicesNotices);
                planning->done = true;

                if (planning->hurried)
                    juce::MessageManager::callAsync (
                        [safe]
                        {
                            if (safe != nullptr)
                                safe->takeReadings (false);
                        });
            });
    }

    bool MapWindowComponent::takePlan (MapFolder& folder)
    {
        if (folder.planning == nullptr || ! folder.planning->done)
            return false;

        auto planning = std::move (folder.planning);

        if (planning->generation != folder.planGeneration)
            return false;

        folder.snapshot = std::move (planning->snapshot);
        folder.plan = std::move (planning->plan);
        folder.model = std::move (planning->model);
        folder.planned = true;
        folder.mappedFromAllChunks = folder.mappedFromAllChunks || folder.snapshot.numRead == folder.snapshot.numFiles;
        return true;
    }

    void MapWindowComponent::showSelected()
    {
        auto* folder = getSelected();

        if (folder == nullptr)
            return;

        showEditable (folder->imported == nullptr);

        // The view opens on the keys in use as soon as there are any, and again once every file's
        // chunks are read.
        const auto hasNotes = ! folder->model.rectangles.empty()
                              || std::any_of (folder->model.problems.begin(),
                                              folder->model.problems.end(),
                                              [] (const MapProblem& problem) { return problem.note.has_value(); });
        const auto allRead = folder->snapshot.numRead == folder->snapshot.numFiles;
        const auto zoom = hasNotes && (! folder->zoomed || (allRead && ! folder->zoomedOnAll));
        folder->zoomed = folder->zoomed || zoom;
        folder->zoomedOnAll = folder->zoomedOnAll || (zoom && allRead);
        showLeftOut (*folder);
        mapView.setModel (folder->model, folder->plan.lines, folder->options.middleC, zoom);
        showRows (*folder);
        problemList.setProblems (folder->model.problems);

        const auto& snapshot = folder->snapshot;
        juce::String state = describeState (folder->getState());

        if (! snapshot.finished)
            state << ", " << snapshot.numRead << " of " << snapshot.numFiles << " read"
                  << (snapshot.listening ? ", " + juce::String (snapshot.numHeard) + " heard" : juce::String());

        if (folder->imported != nullptr)
            return showImport (*folder), showSelection();

        labelFolder.setText (folder->folder.getFullPathName() + "   ("
                                 + plural ((int) folder->plan.lines.size(), "sample", "samples") + ", " + state + ")",
                             juce::dontSendNotification);
        labelFolder.setTooltip (labelFolder.getText());
        labelFolder.setColour (juce::Label::textColourId,
                               folder->model.hasProblems ? MapColours::problem.brighter (0.3f) : MapColours::text);

        // What plays is the plan shown, written or not.
        audition.setPlan (folder->folder, folder->plan.lines);
        showSelection();
    }

    void MapWindowComponent::updateFolderList()
    {
        std::vector<FolderList::Row> rows;

        for (auto& folder : folders)
            rows.push_back ({ folder->imported != nullptr ? folder->imported->name : folder->folder.getFileName(),
                              folder->imported != nullptr && folder->imported->outcome.presetFile != juce::File()
                                  ? folder->folder.getFullPathName() + " to "
                                        + folder->imported->outcome.presetFile.getFullPathName()
                                  : folder->folder.getFullPathName(),
                              folder->getState() });

        folderList.setRows (rows);
    }

    void MapWindowComponent::timerCallback()
    {
        takeReadings (true);

        // The presets Make library looked for, offered once no other box is open.
        if (libraryLook != nullptr && libraryLook->done && ! inBox)
            offerLibrary (std::move (std::exchange (libraryLook, nullptr)->offered));
    }

    void MapWindowComponent::takeReadings (bool onTick)
    {
        bool changed = takeImports(), shown = false;
        int done = 0, all = 0;
        bool anyReading = false;

        for (auto& folder : folders)
        {
            // An import counts as one file, read or written whole.
            if (folder->imported != nullptr)
            {
                const auto busy =
                    folder->imported->writing != nullptr || ! (folder->snapshot.finished || folder->snapshot.cancelled);
                done += busy ? 0 : 1;
                ++all;
                anyReading = anyReading || (busy && folder->imported->writing == nullptr);
                continue;
            }

            if (folder->reading == nullptr)
                continue;

            // A plan made meanwhile is shown; a newer reading is planned once the last plan is in.
            // Between the ticks only the selected folder's map from every file's chunks is shown at
            // once, the rest on the next tick: showing every plan made while the chunks come in
            // would keep the window from drawing its first frame, and with many folders opened at
            // once, the list of them from keeping up.
            if (takePlan (*folder))
            {
                if (! onTick
                    && (folder.get() != getSelected() || folder->snapshot.numRead != folder->snapshot.numFiles))
                {
                    plansNotShown = true;
                }
                else
                {
                    changed = true;

                    if (folder.get() == getSelected())
                    {
                        showSelected();
                        shown = true;

                        if (folder->snapshot.numRead == folder->snapshot.numFiles)
                            timings.mapDrawn();

                        if (folder->snapshot.finished && folder->snapshot.listening)
                            timings.allHeard();
                    }
                }
            }

            if (folder->planning == nullptr)
            {
                auto snapshot = folder->reading->getSnapshot();

                if (snapshot.numRead == snapshot.numFiles)
                    timings.reached ("read");

                if (! folder->planned || snapshot.version != folder->snapshot.version)
                    startPlanning (*folder, std::move (snapshot));
            }

            const auto [folderDone, folderAll] = FolderReading::getProgress (folder->snapshot);
            done += folderDone;
            all += folderAll;
            anyReading = anyReading || ! (folder->snapshot.finished || folder->snapshot.cancelled);
        }

        if (onTick && plansNotShown)
        {
            plansNotShown = false;
            changed = true;

            if (! shown)
                showSelected();
        }

        if (changed)
            updateFolderList();

        progressValue = all > 0 ? (double) done / (double) all : 0.0;
        progress.setTextToDisplay (all > 0 ? juce::String (done) + " of " + juce::String (all) + " files done"
                                           : juce::String());
        btnCancel.setEnabled (anyReading);

        // Create asked for while reading writes once the folder is read, unless a box is open.
        if (! inBox)
        {
            for (auto& folder : folders)
            {
                if (folder->createWhenRead && folder->snapshot.finished)
                {
                    folder->createWhenRead = false;
                    create (*folder);
                    finishCreateAll();
                    break;
                }
            }
        }
    }

    //==============================================================================
    MapOptions MapWindowComponent::getOptionsFromControls() const
    {
        auto options = getSelected() != nullptr ? getSelected()->options : startOptions;
        const auto modeIndex = comboMode.getSelectedItemIndex();

        if (modeIndex >= 0 && modeIndex < (int) modeChoices.size())
            options.mode = (modeChoices.begin() + modeIndex)->first;

        options.middleC = comboMiddleC.getSelectedItemIndex() == 0   ? MiddleC::c3
                          : comboMiddleC.getSelectedItemIndex() == 2 ? MiddleC::c5
                                                                     : MiddleC::c4;
        options.spread = toggleSpread.getToggleState();
        // The three ways of the Loops control: the files' own, found as well, or none.
        options.loops = comboLoops.getSelectedItemIndex() != 2;
        options.findLoops = comboLoops.getSelectedItemIndex() == 1;
        options.checkPitch = togglePitchCheck.getToggleState();
        options.trimSilence = toggleTrim.getToggleState();
        options.layersByLoudness = comboLayers.getSelectedItemIndex() == 1;
        options.choke = toggleChoke.getToggleState();
        return options;
    }

    void MapWindowComponent::showOptions (const MapOptions& options)
    {
        int index = 0;

        for (auto& [mode, text] : modeChoices)
        {
            if (mode == options.mode)
                comboMode.setSelectedItemIndex (index, juce::dontSendNotification);

            ++index;
        }

        comboMiddleC.setSelectedItemIndex (options.middleC == MiddleC::c3   ? 0
                                           : options.middleC == MiddleC::c5 ? 2
                                                                            : 1,
                                           juce::dontSendNotification);
        toggleSpread.setToggleState (options.spread, juce::dontSendNotification);
        comboLoops.setSelectedItemIndex (! options.loops ? 2 : options.findLoops ? 1 : 0, juce::dontSendNotification);
        togglePitchCheck.setToggleState (options.checkPitch, juce::dontSendNotification);
        togglePitchCheck.setEnabled (options.mode != MapMode::pitch && options.mode != MapMode::drums);
        toggleTrim.setToggleState (options.trimSilence, juce::dontSendNotification);
        comboLayers.setSelectedItemIndex (options.layersByLoudness ? 1 : 0, juce::dontSendNotification);
        toggleChoke.setToggleState (options.choke, juce::dontSendNotification);
    }

    void MapWindowComponent::changeOptions (const MapOptions& options, const juce::String& editName, bool record)
    {
        auto* folder = getSelected();

        if (folder != nullptr && record)
            folder->history.record (folder->options,
                                    options,
                                    editName.isNotEmpty() ? editName
                                                          : describeOptionsChange (folder->options, options));

        if (folder == nullptr)
        {
            // With no folder open, the options are for the folders opened next.
            startOptions = options;
            showOptions (options);
            return;
        }

        folder->options = options;
        folder->written = false;
        showOptions (options);

        // What was read stays; only what was not heard yet is heard now.
        if (folder->reading != nullptr && ! listensEnough (folder->snapshot.level, getListening (options)))
            folder->reading->listen (getListening (options));

        replan (*folder);
        showSelected();
        updateFolderList();

        int problems = 0;

        for (auto& d : folder->plan.diagnostics)
            problems += d.severity == Diagnostic::Severity::problem ? 1 : 0;

        setStatus (folder->folder.getFullPathName() + ": mapped again, "
                       + (problems == 0 ? juce::String ("no problems") : plural (problems, "problem", "problems")),
                   problems == 0 ? MapState::fine : MapState::problem);
    }

    //==============================================================================
    void MapWindowComponent::setStatus (const juce::String& text, MapState state)
    {
        labelStatus.setText (text, juce::dontSendNotification);
        // A long path may not fit the window: the whole on hover.
        labelStatus.setTooltip (text);
        labelStatus.setColour (juce::Label::textColourId,
                               state == MapState::problem  ? MapColours::problem.brighter (0.3f)
                               : state == MapState::notice ? MapColours::notice
                                                           : MapColours::text);
    }

    void MapWindowComponent::beforeBox()
    {
        inBox = true;
        focusBeforeBox = juce::Component::getCurrentlyFocusedComponent();
    }

    void MapWindowComponent::afterBox()
    {
        inBox = false;

        // A box or the panel may have had the keyboard meanwhile: a key still held from it is no new
        // press here.
        heldKeys.takeKeysHeldNow();

        giveKeyboardBackAfterBox (*this, focusBeforeBox.getComponent());
        focusBeforeBox = nullptr;
    }

    void MapWindowComponent::createSelected()
    {
        if (auto* folder = getSelected())
            create (*folder);
        else
            setStatus ("Open a folder first.", MapState::notice);
    }

    void MapWindowComponent::createAll()
    {
        if (folders.empty())
            return setStatus ("Open a folder first.", MapState::notice);

        if (inBox || createAllRun != nullptr)
            return;

        // A source changed since it was read is read again before the presets are counted, and
        // waited for as one still being read is.
        readImportsAgainIfChanged();

        // Every folder open has an outcome in the summary, those that cannot be written among them;
        // the presets there are asked about once, before anything is written.
        auto run = std::make_unique<CreateAllRun>();
        juce::Array<juce::File> existing;

        for (auto& folder : folders)
        {
            run->expect (folder->getIdentity());

            if (const auto preset = folder->imported != nullptr ? folder->imported->outcome.presetFile
                                                                : getPresetFileFor (folder->folder);
                preset.existsAsFile())
                existing.add (preset);
        }

        if (existing.size() > 1)
        {
            beforeBox();
            run->replacements = askHowToReplacePresets (existing);
            afterBox();
        }

        createAllRun = std::move (run);

        // A source's presets ready to write are written together, each sample once, as
        // sorvane-batch --import writes a font.
        std::vector<std::vector<MapFolder*>> imports;

        // By index: a folder listed while a box is open joins the end of the list.
        for (size_t i = 0; i < folders.size() && createAllRun != nullptr; ++i)
        {
            auto& folder = *folders[i];

            if (folder.imported != nullptr)
            {
                if (! prepareImport (folder))
                    continue;

                const auto sameSource = [&] (const std::vector<MapFolder*>& entries)
                { return entries.front()->imported->source == folder.imported->source; };

                if (auto found = std::find_if (imports.begin(), imports.end(), sameSource); found != imports.end())
                    found->push_back (&folder);
                else
                    imports.push_back ({ &folder });

                continue;
            }

            if (! folder.snapshot.finished && folder.snapshot.cancelled)
                tellCreated (folder,
                             folder.folder.getFullPathName() + ": its reading was cancelled, so nothing was written",
                             MapState::notice);
            else if (! folder.snapshot.finished)
                folder.createWhenRead = true;
            else if (folder.model.hasProblems && isPlanCurrent (folder))
                tellCreated (folder, describeOutcome (folder.plan, folder.folder).first, MapState::problem);
            else
                create (folder);
        }

        for (auto& entries : imports)
            writeImports (entries);

        finishCreateAll();
    }

    void MapWindowComponent::tellCreated (MapFolder& folder, const juce::String& words, MapState state, bool written)
    {
        setStatus (words, state);

        if (createAllRun != nullptr)
            createAllRun->tell (folder.getIdentity(), words, written);
    }

    void MapWindowComponent::finishCreateAll()
    {
        if (createAllRun == nullptr || ! createAllRun->isDone())
            return;

        // One folder's outcome is the status line's; several are listed in a box.
        const auto run = std::move (createAllRun);

        if (run->getNumFolders() < 2)
            return;

        setStatus (run->describeCounts(), MapState::fine);
        beforeBox();
        showCreateAllSummary (run->describeOutcomes());
        afterBox();
    }

    void MapWindowComponent::create (MapFolder& folder)
    {
        if (inBox)
            return;

        if (folder.imported != nullptr)
        {
            // A source whose files changed is read again, as a folder is; an SFZ file or a kit is
            // written once read, a SoundFont's presets, which come back as entries anew, are not.
            if (createAllRun == nullptr && hasImportChanged (folder))
            {
                const auto source = folder.imported->source; // the entry may go with its reading
                auto& again = *folders[(size_t) readImportAgain (source)];
                again.createWhenRead = getSourceKind (source) != SourceKind::soundFont;
                return setStatus (
                    source.getFullPathName()
                        + ": its files changed since it was read, so nothing was written: it is read again",
                    MapState::notice);
            }

            if (prepareImport (folder))
                writeImports ({ &folder });

            return;
        }

        // A folder whose files changed is read again; in a Create all, it is written once read.
        const auto readAgainIfItChanged = [this, &folder]
        {
            if (! readAgainIfChanged (folder))
                return false;

            folder.createWhenRead =
                folder.createWhenRead || (createAllRun != nullptr && createAllRun->isExpecting (folder.folder));
            return true;
        };

        if (! folder.snapshot.finished)
        {
            if (folder.snapshot.cancelled)
                return tellCreated (folder,
                                    folder.folder.getFullPathName()
                                        + ": its reading was cancelled; open it again to write its preset",
                                    MapState::notice);

            folder.createWhenRead = true;
            return setStatus (folder.folder.getFullPathName() + ": its preset is written once every sample is heard",
                              MapState::fine);
        }

        // What is written is the plan shown, made from every file read with the options shown: one
        // still being made (the options changed, or a file is heard again) is waited for.
        if (! isPlanCurrent (folder))
        {
            folder.createWhenRead = true;
            return setStatus (folder.folder.getFullPathName() + ": its preset is written once every sample is heard",
                              MapState::fine);
        }

        // A folder whose files changed is read again, whatever its plan said of them; one with a
        // problem writes nothing, and asks nothing.
        if (readAgainIfItChanged())
            return;

        if (folder.plan.kind != FolderOutcome::Kind::planned)
        {
            const auto [words, state] = describeOutcome (folder.plan, folder.folder);
            return tellCreated (folder, words, state);
        }

        if (const auto existing = findExistingPreset (folder.plan.presetFile))
        {
            // Create all asked once what becomes of every preset there.
            const auto asked = createAllRun != nullptr && createAllRun->isExpecting (folder.folder)
                                   ? createAllRun->replacements
                                   : Replacements::askForEach;
            auto replace = asked == Replacements::replaceAll;

            if (asked == Replacements::askForEach)
            {
                beforeBox();
                replace = askToReplacePreset (folder.plan.presetFile, *existing);
                afterBox();
            }

            if (! replace)
                return tellCreated (
                    folder, "Kept " + folder.plan.presetFile.getFullPathName() + " as it was", MapState::notice);

            // The box may have been open for a while.
            if (readAgainIfItChanged())
                return;
        }

        if (readAgainIfItChanged())
            return;

        const auto outcome =
            writePlan (folder.folder, folder.contents, folder.plan, presetTemplateText, Writing::write);
        const auto [words, state] = describeOutcome (outcome, folder.folder);
        tellCreated (folder, words, state, outcome.kind == FolderOutcome::Kind::written);

        if (outcome.kind == FolderOutcome::Kind::written)
        {
            // The choices the preset was written with are kept beside it.
            if (const auto notKept = saveChoices (folder.folder, folder.options, folder.contents, folder.choices);
                notKept.isNotEmpty())
                setStatus (words + "; " + notKept, MapState::notice);

            folder.written = true;
            folder.writtenPreset = outcome.presetFile;
            folder.writtenSamples.clear();

            for (auto& line : outcome.lines)
                folder.writtenSamples.add (line.entry.fileName);
        }

        updateFolderList();
        showSelected();
    }

    void MapWindowComponent::cancelReading()
    {
        for (auto& folder : folders)
        {
            // A Create all under way counts those it waited for as not written.
            if (folder->createWhenRead && createAllRun != nullptr)
                createAllRun->tell (folder->getIdentity(),
                                    folder->folder.getFullPathName()
                                        + ": its reading was cancelled, so nothing was written",
                                    false);

            folder->createWhenRead = false;

            if (folder->reading != nullptr && ! folder->snapshot.finished)
                folder->reading->cancel();

            if (folder->imported != nullptr && folder->imported->reading != nullptr)
                folder->imported->reading->cancel();
        }

        setStatus ("Cancelled: what was read so far is kept.", MapState::notice);
        finishCreateAll();
    }

    void MapWindowComponent::makeLibrary()
    {
        // One look at a time: a press while the presets are looked for is the same press.
        if (libraryLook != nullptr)
            return;

        // The presets of the folders open that are on disk: written here, or before. One written
        // before packs the samples it names, read on the pool, as a slow drive would hold the
        // window up.
        std::vector<LibraryFolder> candidates;

        for (auto& folder : folders)
        {
            // An imported instrument has no preset of its folder's name to look for: only the one
            // written here.
            if (folder->imported == nullptr)
                candidates.push_back ({ folder->folder, folder->writtenPreset, folder->writtenSamples });
            else if (folder->writtenPreset != juce::File())
                candidates.push_back ({ folder->getSampleFolder(), folder->writtenPreset, folder->writtenSamples });
        }

        libraryLook = std::make_shared<LibraryLook>();
        pool.addJob (
            [look = libraryLook, candidates]
            {
                for (auto& candidate : candidates)
                {
                    const auto preset = getPresetFileFor (candidate.folder);

                    if (candidate.presetFile != juce::File() && candidate.presetFile.existsAsFile())
                        look->offered.push_back (candidate);
                    else if (const auto existing = findExistingPreset (preset);
                             existing && ! existing->samplePaths.isEmpty())
                        look->offered.push_back ({ candidate.folder, preset, existing->samplePaths });
                }

                look->done = true;
            });
    }

    void MapWindowComponent::offerLibrary (std::vector<LibraryFolder> offered)
    {
        if (offered.empty())
            return setStatus ("A library holds the presets written here: Create one first.", MapState::notice);

        // Folders opened together are listed as their walks finish; the box offers them by name.
        std::stable_sort (offered.begin(),
                          offered.end(),
                          [] (const LibraryFolder& a, const LibraryFolder& b)
                          { return a.folder.getFullPathName().compareNatural (b.folder.getFullPathName()) < 0; });

        std::vector<juce::File> offeredFolders;
        juce::StringArray names;

        for (auto& folder : offered)
        {
            offeredFolders.push_back (folder.folder);
            names.add (folder.folder.getFileName());
        }

        const auto commonParent = findCommonParent (offeredFolders);

        if (! commonParent.has_value())
            return setStatus ("The folders are on different volumes, which one library cannot hold together.",
                              MapState::problem);

        // Named as its folders are, where they share a name: "Piano Soft" and "Piano Hard" make "Piano".
        auto name = findCommonName (names);

        if (name.isEmpty())
            name = commonParent->getFileName();

        LibraryRequest suggested;
        suggested.libraryFile = commonParent->getChildFile (name + libraryFileExtension);
        suggested.name = name;
        suggested.version = defaultLibraryVersion;

        for (auto& folder : offered)
            suggested.folders.push_back ({ folder.folder, true });

        // What was typed stays: a library not written asks again, with why.
        for (juce::String why;;)
        {
            beforeBox();
            const auto request = askForLibrary (suggested, why);
            afterBox();

            if (! request.has_value())
                return;

            const auto [words, state] = writeLibrary (*request, offered);
            setStatus (words, state);

            if (state != MapState::problem)
                return;

            why = words;
            suggested = *request;
        }
    }

    std::pair<juce::String, MapState> MapWindowComponent::writeLibrary (const LibraryRequest& request,
                                                                        const std::vector<LibraryFolder>& offered)
    {
        LibraryJob library;
        library.libraryFile = request.libraryFile;
        library.info.name = request.name.isEmpty() ? getDefaultLibraryName (request.libraryFile) : request.name;
        library.info.version = request.version.isEmpty() ? juce::String (defaultLibraryVersion) : request.version;
        library.info.coverImage = request.cover;

        for (size_t i = 0; i < offered.size() && i < request.folders.size(); ++i)
        {
            if (request.folders[i].chosen)
            {
                library.folders.push_back (offered[i]);
                library.parentOf.push_back (offered[i].folder);
            }
        }

        if (library.folders.empty())
            return { "The library was not written: no preset was chosen for it.", MapState::problem };

        const auto outcome = sorvane::makeLibrary (library);
        const auto fileName = request.libraryFile.getFullPathName();

        switch (outcome.kind)
        {
            case LibraryOutcome::Kind::written:
            case LibraryOutcome::Kind::planned:
            case LibraryOutcome::Kind::keptExisting:
                return { "Written: " + fileName + ", a library of " + plural (outcome.numPresets, "preset", "presets")
                             + ", " + plural ((int) outcome.entries.size(), "file", "files"),
                         MapState::fine };
            case LibraryOutcome::Kind::refusedInfo:
                return { "The library was not written: " + describeLibraryInfoRefusal (*outcome.refusal),
                         MapState::problem };
            case LibraryOutcome::Kind::noPresets:
                return { "A library holds the presets written here: Create one first.", MapState::notice };
            case LibraryOutcome::Kind::differentVolumes:
                return { "The folders are on different volumes, which one library cannot hold together.",
                         MapState::problem };
            case LibraryOutcome::Kind::lookUpFailed:
            case LibraryOutcome::Kind::backupFailed:
            case LibraryOutcome::Kind::writeFailed:
                return { fileName + " could not be written (" + outcome.failureReason + ")", MapState::problem };
        }

        return {};
    }

    //==============================================================================
    void MapWindowComponent::startAudio (bool evenWhileReading)
    {
        if (audioStarted)
            return;

        // Looking for the devices holds the message thread up for tens of milliseconds: it waits
        // until no folder is being read, unless the musician asks for the devices first.
        const auto reading = walksRunning > 0
                             || std::any_of (folders.begin(),
                                             folders.end(),
                                             [] (const std::unique_ptr<MapFolder>& folder) {
                                                 return folder->reading != nullptr && ! folder->snapshot.finished
                                                        && ! folder->snapshot.cancelled;
                                             });

        if (reading && ! evenWhileReading)
        {
            juce::Component::SafePointer<MapWindowComponent> self (this);
            juce::Timer::callAfterDelay (250,
                                         [self]
                                         {
                                             if (self != nullptr)
                                                 self->startAudio();
                                         });
            return;
        }

        audioStarted = true;
        // The user's settings folder: ~/.config on Linux (where XDG_CONFIG_HOME does not say
        // otherwise), the roaming AppData on Windows.
        const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("sorvane")
                              .getChildFile ("sorvane-map.settings");
        settings = std::make_unique<juce::PropertiesFile> (file, juce::PropertiesFile::Options());
        const auto saved = settings->getXmlValue ("audioDevice");
        audition.openDevices (saved.get());
    }

    void MapWindowComponent::sayWhereNothingSounds()
    {
        // Before the devices are looked for, nothing is known yet.
        if (toldNothingSounds || ! audioStarted || audition.hasOutputDevice())
            return;

        toldNothingSounds = true;
        const auto& error = audition.getDeviceError();
        setStatus ("No audio output device plays here" + (error.isEmpty() ? juce::String() : " (" + error + ")")
                       + ", so nothing is heard (Audio... chooses one).",
                   MapState::notice);
    }

    bool MapWindowComponent::playComputerKey (const juce::KeyPress& key)
    {
        if (! togglePlayKeys.getToggleState() || key.getModifiers().isAnyModifierKeyDown())
            return false;

        // The two rows of a DAW's computer keyboard: white keys from C on the middle row, the black
        // ones above them, and the octave below and above on Z and X.
        static const juce::String whiteKeys ("ASDFGHJKL"), blackKeys ("WETYUOP");
        static constexpr int whiteSteps[] { 0, 2, 4, 5, 7, 9, 11, 12, 14 }, blackSteps[] { 1, 3, 6, 8, 10, 13, 15 };
        const auto code = key.getKeyCode();
        const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);
        const auto white = whiteKeys.indexOfChar (letter), black = blackKeys.indexOfChar (letter);
        const auto octaveStep = letter == 'Z' ? -1 : letter == 'X' ? 1 : 0;

        if (white < 0 && black < 0 && octaveStep == 0)
            return false;

        // The desktop repeats a key held down: it plays once.
        for (auto& [heldCode, note] : computerKeysDown)
            if (heldCode == code)
                return true;

        if (octaveStep != 0)
        {
            computerOctave = juce::jlimit (-5, 5, computerOctave + octaveStep);
            computerKeysDown.push_back ({ code, -1 });
            setStatus (
                "Play keys: A plays "
                    + getNoteName (60 + 12 * computerOctave,
                                   getSelected() != nullptr ? getSelected()->options.middleC : startOptions.middleC),
                MapState::fine);
            return true;
        }

        const auto note = 60 + 12 * computerOctave + (white >= 0 ? whiteSteps[white] : blackSteps[black]);

        if (note < 0 || note > 127)
            return true;

        computerKeysDown.push_back ({ code, note });
        sayWhereNothingSounds();
        audition.noteOn (note, KeyMapView::keyboardVelocity);
        return true;
    }

    void MapWindowComponent::releaseComputerKeys (bool all)
    {
        const auto isUp = [all] (const std::pair<int, int>& held)
        { return all || ! juce::KeyPress::isKeyCurrentlyDown (held.first); };

        for (auto& held : computerKeysDown)
            if (held.second >= 0 && isUp (held))
                audition.noteOff (held.second);

        computerKeysDown.erase (std::remove_if (computerKeysDown.begin(), computerKeysDown.end(), isUp),
                                computerKeysDown.end());
    }

    void MapWindowComponent::showAudioSettings()
    {
        startAudio (true);
        audition.openMidiInputs();

        juce::DialogWindow::LaunchOptions box;
        auto* content = new AudioSettingsBox (audition.getDeviceManager());
        content->onChosen = [this]
        {
            if (auto state = audition.getDeviceManager().createStateXml())
                settings->setValue ("audioDevice", state.get());

            settings->saveIfNeeded();
        };
        box.content.setOwned (content);
        box.dialogTitle = "Audio";
        box.dialogBackgroundColour = MapColours::background;
        box.componentToCentreAround = this;
        box.escapeKeyTriggersCloseButton = true;
        box.useNativeTitleBar = true;
        box.resizable = false;
        box.launchAsync();
    }
} // namespace sorvane
