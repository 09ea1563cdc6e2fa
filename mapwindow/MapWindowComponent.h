// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sorvane Map's window: the folders open and their states, the options of the one selected, its
// map, its lines and its problems, and the buttons that write presets and libraries. Everything
// that reads a folder or a file runs on a pool of threads; the window polls what they found.
#include "Audition.h"
#include "CreateAllRun.h"
#include "FolderList.h"
#include "KeyMapView.h"
#include "LineTable.h"
#include "MapBoxes.h"
#include "MapFolder.h"
#include "MapTimings.h"
#include "ProblemList.h"
#include "SampleInspector.h"
#include "WaveformView.h"

#include "desktop/HeldKeys.h"
#include "engine/SampleReadingCache.h"
#include "library/LibraryPackage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace sorvane
{
    class MapWindowComponent final : public juce::Component,
                                     public juce::FileDragAndDropTarget,
                                     public juce::FocusChangeListener,
                                     private juce::Timer
    {
    public:
        /** Opens with these options for the folders it is given, and with recursive for whether the
            folders below a folder are listed too.
        */
        MapWindowComponent (const MapOptions& startOptions, bool recursive);
        ~MapWindowComponent() override;

        /** Lists each folder (and the folders of samples below it) off the message thread and opens
            them with the options the controls show.
        */
        void openFolders (const juce::Array<juce::File>& tops);

        /** Opens the audio output the settings name and every MIDI input, for the map to be heard:
            once no folder is being read, unless evenWhileReading.
        */
        void startAudio (bool evenWhileReading = false);

        /** Writes a moment of the start, where the benchmarks ask for them. */
        void reachedTiming (const char* moment) { timings.reached (moment); }

        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress& key) override;
        bool keyStateChanged (bool isKeyDown) override;
        void parentHierarchyChanged() override;
        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void filesDropped (const juce::StringArray& files, int x, int y) override;
        void globalFocusChanged (juce::Component* focusedComponent) override;

    private:
        friend struct MapWindowComponentTestAccess;
        friend struct MapWindowAuditionTestAccess;
        friend struct MapWindowReadableTestAccess;
        friend struct MapWindowEditingTestAccess;
        friend struct MapWindowWaveformTestAccess;
        friend struct MapWindowImportTestAccess;

        /** The window's own shortcuts reach its top-level window when no control of it has the
            keyboard, as after a box or a control that had it has gone: this hands them on.
        */
        class ShortcutsFromWindow final : public juce::KeyListener
        {
        public:
            explicit ShortcutsFromWindow (MapWindowComponent& o) : owner (o) {}
            bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
            bool keyStateChanged (bool isKeyDown, juce::Component*) override;

        private:
            MapWindowComponent& owner;
        };

        void timerCallback() override;
        bool handleShortcut (const juce::KeyPress& key);

        /** A key that reached the window with none of its controls focused (another program's
            window has the keyboard, and the key was sent to this one) goes to the map, the table,
            the waveform or the inspector's field that last had the keyboard, as it would have
            gone had the window been active.
        */
        bool handEditingKey (const juce::KeyPress& key);
        bool isEditingControl (juce::Component& component) const;

        void browse();
        void browseForInstrument();
        // The constructor's parts: the buttons, the options' controls, the views of the selected
        // folder and the order the keyboard takes through them.
        void setUpButtons();
        void setUpOptionControls (bool recursive);
        void setUpViews();
        void setUpKeyboard();
        void layOutOptions (juce::Rectangle<int>& area);

        // Editing, in MapWindowEditing.cpp: the map's and the inspector's edits as new options,
        // undone and redone per folder, the selection shown in the inspector and the waveform, and
        // where they lie in the window.
        void setUpEditing();
        void layOutEditing (juce::Rectangle<int> area);
        void edit (const MapOptions& after, const juce::String& name);
        void undoEdit (bool redo);
        void editDragged (const juce::String& file, KeyMapView::ZoneEdge edge, int value);
        void editField (ChoiceField field, const juce::String& text);
        void leaveOutSelected (const juce::StringArray& files, bool out);
        void showLeftOut (MapFolder& folder);
        void showSelection();
        void showRows (MapFolder& folder);
        int getTableLine() const;
        void selectTableLine (int line);
        FieldContext getFieldContext (const MapFolder& folder, const juce::String& file);

        // The waveform's own edits, in MapWindowWaveform.cpp: a mark dragged is an edit of the
        // sample shown, as the inspector's field would make it, and Play loop holds its root.
        void setUpWaveformEditing();
        void editMark (WaveformView::Mark mark, juce::int64 frame);
        void playLoop (bool on);
        void showWaveformEditing();
        const MapLine* getShownLine() const;

        /** The height of the band of the inspector and the waveform, under the map. */
        static constexpr int editingHeight = 104;

        /** A folder a walk found, stamped as it was listed. */
        struct StampedVisit
        {
            FolderVisit visit;
            ListingStamp stamp;
            ChoicesReading choices; ///< its choices file, read with its listing
        };

        /** One walk of a folder opened: the readings it began of the folders it found that were not
            open, so that none waits for the message thread to begin, kept by folder until the
            message thread takes them. Closed, with its readings gone, before the pool goes.
        */
        /** What the walks of the folders opened at once found, told in one status once the last
            is done.
        */
        struct Opening
        {
            juce::Array<juce::File> tops;
            int walksLeft = 0, opened = 0, changed = 0;
            juce::StringArray unusable;
        };

        struct Walk
        {
            std::shared_ptr<Opening> opening;
            juce::CriticalSection lock;
            bool closed = false;
            Listening listening = Listening::no; ///< what the readings began with
            std::map<juce::String, std::unique_ptr<FolderReading>> readings;

            std::unique_ptr<FolderReading> take (const juce::File& folder, Listening wanted);
        };

        /** Whether the walk of top opens a folder it found (before looking at those open). */
        static bool opensVisit (const FolderVisit& visit, const juce::File& top, bool topHasSamples, bool recursive);

        void addVisits (const juce::File& top, const std::vector<StampedVisit>& visits, Walk& walk, bool recursive);
        void tellOpened (const Opening& opening);

        /** Opens a folder a walk found, or finds it open already (counting it in changed where its
            files changed since): its index in the folders.
        */
        int openVisit (const StampedVisit& stamped, Walk& walk, int& changed);

        /** Reads the folder again from its listing now (what the cache kept of files not changed
            is not read again), and shows what is known of it at once.
        */
        void readAgain (MapFolder& folder, FolderContents contents, ListingStamp stamp);

        /** Reads the folder again where a sample came, went or changed since it was listed, and
            says so: true where it did, and its plan is no longer the folder's.
        */
        bool readAgainIfChanged (MapFolder& folder);

        /** Whether the folder's plan is made from all of its reading, with the options shown. */
        bool isPlanCurrent (const MapFolder& folder) const;
        void select (int index);
        MapFolder* getSelected() const;
        void replan (MapFolder& folder);
        void showSelected();
        void updateFolderList();
        /** Maps the selected folder again with these options, recorded as an edit of that name (or
            of the controls changed) unless record is false (as for undo and redo themselves).
        */
        void changeOptions (const MapOptions& options, const juce::String& editName = {}, bool record = true);
        MapOptions getOptionsFromControls() const;
        void showOptions (const MapOptions& options);
        void createSelected();
        void createAll();
        void create (MapFolder& folder);

        /** Says what came of a folder's Create, and counts it in the Create all under way. */
        void tellCreated (MapFolder& folder, const juce::String& words, MapState state, bool written = false);
        void finishCreateAll();
        void makeLibrary();
        void offerLibrary (std::vector<LibraryFolder> offered);
        std::pair<juce::String, MapState> writeLibrary (const LibraryRequest& request,
                                                        const std::vector<LibraryFolder>& offered);
        void cancelReading();
        void setStatus (const juce::String& text, MapState state);
        void beforeBox();
        void afterBox();
        juce::Component* getFocusedControl() const;

        // The audition: the computer keyboard as a piano, the settings box, and a word where no
        // device plays.
        bool playComputerKey (const juce::KeyPress& key);
        void releaseComputerKeys (bool all);
        void showAudioSettings();
        void sayWhereNothingSounds();

        // Instruments of other formats, in MapWindowImport.cpp: each source read on the pool, a
        // SoundFont's presets an entry each once read, shown read-only, and written by the import
        // job as sorvane-batch --import writes them.
        void openImport (const juce::File& source);
        bool takeImports();
        void showImport (MapFolder& folder);
        void showEditable (bool editable);

        /** Says, where Create cannot write the import now, why; true where it is to be written. */
        bool prepareImport (MapFolder& folder);

        /** Writes the entries given, which share one source, in one import job. */
        void writeImports (const std::vector<MapFolder*>& entries);

        /** Whether the files the entry's reading read have changed on disk since. */
        bool hasImportChanged (const MapFolder& folder) const;

        /** Reads the source again in its first entry, its other presets' entries gone until it is
            read; the first entry's index.
        */
        int readImportAgain (const juce::File& source);

        /** Reads again each source read whose files changed, as Create all begins. */
        void readImportsAgainIfChanged();

        void startPlanning (MapFolder& folder, FolderReading::Snapshot snapshot);
        bool takePlan (MapFolder& folder);

        /** Shows the plans made meanwhile, plans what was read since, and writes what was asked to be
            written once read: on every tick, and between them when a map from every file's chunks
            is still to come.
        */
        void takeReadings (bool onTick);

        // The pool and the cache outlive the folders whose readings use them. The planner maps
        // what was read while a folder is read, so that the message thread only shows it.
        juce::ThreadPool pool, planner;
        // Imports are written one at a time, so that two presets of a font never write the
        // samples they share at once.
        juce::ThreadPool importWriter { 1, 0, juce::Thread::Priority::low };
        SampleReadingCache cache;
        std::vector<std::unique_ptr<MapFolder>> folders;
        int selected = -1;
        MapOptions startOptions;
        int walksRunning = 0;
        std::vector<std::shared_ptr<Walk>> walks;
        bool plansNotShown = false; ///< plans were taken between the ticks, to be shown on the next
        bool inBox = false;
        std::unique_ptr<CreateAllRun> createAllRun; ///< the Create all under way, until each folder's outcome is in

        /** The presets on disk that Make library offers, looked for on the pool until the window
            takes them on a tick with no box open.
        */
        struct LibraryLook
        {
            std::atomic<bool> done { false };
            std::vector<LibraryFolder> offered;
        };

        std::shared_ptr<LibraryLook> libraryLook;
        juce::File lastChosenFolder, lastChosenInstrument;
        juce::Component::SafePointer<juce::Component> focusBeforeBox;
        ShortcutsFromWindow shortcutsFromWindow { *this };
        juce::Component::SafePointer<juce::Component> shortcutWindow;
        juce::Component::SafePointer<juce::Component> lastEditingFocus; ///< see handEditingKey

        juce::TextButton btnBrowse { "Browse" }, btnImport { "Import" }, btnCreate { "Create" },
            btnCreateAll { "Create all" }, btnLibrary { "Make library" }, btnCancel { "Cancel" };
        juce::Label labelMode { {}, "Map by" }, labelMiddleC { {}, "Middle C" }, labelLoops { {}, "Loops" },
            labelLayers { {}, "Layers" };
        juce::ComboBox comboMode, comboMiddleC, comboLoops, comboLayers;
        juce::ToggleButton toggleSpread { "Spread keys" }, togglePitchCheck { "Pitch check" },
            toggleTrim { "Trim silence" }, toggleChoke { "Choke hats" }, toggleRecursive { "Folders below" };
        double progressValue = 0.0;
        juce::ProgressBar progress { progressValue };
        juce::Label labelStatus, labelFolder;
        FolderList folderList;
        KeyMapView mapView;
        LineTable lineTable;
        ProblemList problemList;
        SampleInspector inspector;
        WaveformView waveformView;
        WaveformCache waveforms { pool };
        LoopSnapReader loopAudio { pool };
        int loopNote = -1; ///< the note Play loop holds, or -1
        juce::File loopFile; ///< the sample Play loop was pressed for
        juce::StringArray tableLeftOut; ///< the samples left out that the table lists after the lines

        // One press of Return or space presses a control once, repeats and keys held over from a
        // box or the panel included.
        HeldKeyFilter heldKeys;

        // What the map plays, built on the planner's thread, and the keys that play it.
        Audition audition { planner };
        juce::ToggleButton togglePlayKeys { "Play keys" };
        juce::TextButton btnAudio { "Audio..." };
        std::unique_ptr<juce::PropertiesFile> settings;
        std::vector<std::pair<int, int>> computerKeysDown; ///< each key held and the note it plays
        int computerOctave = 0; ///< octaves from middle C, as Z and X move it
        bool audioStarted = false, toldNothingSounds = false;

        // What the benchmarks measure from inside, where they ask.
        MapTimings timings;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapWindowComponent)
    };
} // namespace sorvane
