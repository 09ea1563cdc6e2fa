// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map's instruments of other formats: a Hydrogen kit, an SFZ file or a SoundFont opened as
// a folder is, read by the import job on the pool, its presets shown on the map read-only (the
// import maps them as their source does), heard as written, and written by the same job and
// replace rules as sorvane-batch --import.
#include "ImportModel.h"
#include "MapColours.h"
#include "MapWindowComponent.h"

#include "desktop/FolderPanel.h"
#include "desktop/MessageBoxes.h"
#include "engine/ExistingPreset.h"
#include "import/SourceStamp.h"
#include "options/Plural.h"

namespace sorvane
{
    namespace
    {
        bool isFontPreset (const MapFolder& folder)
        {
            return folder.imported != nullptr && folder.imported->outcome.instrument.fontPreset.first >= 0;
        }

        // The entry shows what the import plans (or wrote): its lines, map and problems.
        void takeOutcome (MapFolder& folder, const ImportOutcome& outcome, bool onePresetOfMany)
        {
            auto& imported = *folder.imported;
            imported.outcome = outcome;
            imported.name = getImportName (imported.source, outcome, onePresetOfMany);
            auto view = makeImportView (outcome, folder.options);
            folder.plan = {};
            folder.plan.kind = view.model.hasProblems ? FolderOutcome::Kind::problems : FolderOutcome::Kind::planned;
            folder.plan.presetFile = outcome.presetFile;
            folder.plan.lines = std::move (view.lines);
            folder.model = std::move (view.model);
            folder.planned = true;
            folder.snapshot.finished = true;
            folder.snapshot.numFiles = folder.snapshot.numRead = 1;
        }

        std::pair<juce::String, MapState> describeImportOutcome (const ImportOutcome& outcome, const juce::File& source)
        {
            switch (outcome.kind)
            {
                case ImportOutcome::Kind::written:
                    return { "Written: " + outcome.presetFile.getFullPathName() + ", "
                                 + plural (outcome.numEntries, "sample", "samples"),
                             MapState::fine };
                case ImportOutcome::Kind::planned:
                    return { source.getFullPathName() + ": ready to write", MapState::fine };
                case ImportOutcome::Kind::keptExisting:
                    return { outcome.presetFile.getFullPathName() + " was kept as it was", MapState::notice };
                case ImportOutcome::Kind::failed:
                    return { source.getFullPathName() + ": " + outcome.instrument.problems.joinIntoString ("; ")
                                 + ", so nothing was written",
                             MapState::problem };
            }

            return {};
        }
    } // namespace

    void MapWindowComponent::browseForInstrument()
    {
        beforeBox();
        hideTooltips();
        juce::FileChooser chooser ("Import an Instrument",
                                   lastChosenInstrument != juce::File() ? lastChosenInstrument
                                                                        : getFolderPanelStart (lastChosenFolder),
                                   "*.sfz;*.sf2;*.h2drumkit",
                                   true,
                                   false,
                                   nullptr);
        const auto chosen =
            chooser.browseForFileToOpen() ? std::optional<juce::File> (chooser.getResult()) : std::nullopt;
        afterBox();

        if (chosen.has_value())
        {
            lastChosenInstrument = *chosen;
            openFolders ({ *chosen });
        }
    }

    void MapWindowComponent::openImport (const juce::File& source)
    {
        // A source open already is selected, and read again where its reading was cancelled or its
        // files changed since it was read, as a folder is; one being written is left to its write.
        for (int i = 0; i < (int) folders.size(); ++i)
        {
            auto& folder = *folders[(size_t) i];

            if (folder.imported == nullptr || folder.imported->source != source)
                continue;

            // A Create all under way counts a font's entries: they stay until it is done.
            const auto cancelled = folder.snapshot.cancelled && ! folder.snapshot.finished;
            const auto changed = ! cancelled && createAllRun == nullptr && hasImportChanged (folder);

            if (cancelled || changed)
            {
                i = readImportAgain (source);
                setStatus ("Reading " + source.getFullPathName()
                               + (changed ? " again: its files changed since it was read..." : "..."),
                           MapState::fine);
                selected = -1; // shown anew
            }

            select (i);
            folderList.selectRow (i, false, true);
            return;
        }

        auto folder = std::make_unique<MapFolder>();
        folder->folder = source;
        folder->options = getOptionsFromControls();
        folder->options.rootChoices.clear();
        folder->options.sampleChoices.clear();
        folder->imported = std::make_unique<MapImport>();
        folder->imported->source = source;
        folder->imported->name = source.getFileName();
        // A plan writes nothing, and does not look at what is there: the box asks at Create.
        folder->imported->reading = std::make_shared<BackgroundImport> (
            source, WritingPolicy (Writing::planOnly), std::vector<PresetNumber>(), pool);
        folders.push_back (std::move (folder));
        updateFolderList();
        select ((int) folders.size() - 1);
        folderList.selectRow ((int) folders.size() - 1, false, true);
        setStatus ("Reading " + source.getFullPathName() + "...", MapState::fine);
    }

    bool MapWindowComponent::takeImports()
    {
        // While a box is open the entries stay as they are: what came meanwhile is taken after.
        if (inBox)
            return false;

        bool changed = false, writesDone = false;

        for (size_t i = 0; i < folders.size(); ++i)
        {
            auto& folder = *folders[i];

            if (folder.imported == nullptr)
                continue;

            auto& imported = *folder.imported;

            if (imported.writing != nullptr)
            {
                const auto snapshot = imported.writing->getSnapshot();

                if (! snapshot.finished)
                    continue;

                // A write of several presets (a Create all of a font's) is shared: each entry takes
                // its own outcome.
                imported.writing = nullptr;
                const auto mine = std::find_if (snapshot.outcomes.begin(),
                                                snapshot.outcomes.end(),
                                                [&] (const ImportOutcome& o) {
                                                    return snapshot.outcomes.size() == 1
                                                           || o.presetFile == imported.outcome.presetFile;
                                                });
                ImportOutcome outcome;

                if (mine != snapshot.outcomes.end())
                    outcome = *mine;
                else
                    outcome.instrument.problems.add ("the import did not write this preset");

                const auto [words, state] = describeImportOutcome (outcome, imported.source);
                const auto written = outcome.kind == ImportOutcome::Kind::written;

                // A kit unpacked from its archive is shown as it was read once written.
                if (written || outcome.kind == ImportOutcome::Kind::keptExisting)
                {
                    takeOutcome (folder, outcome, imported.name != imported.source.getFileName());
                    imported.stamp = snapshot.stamp;
                }

                juce::String notices;

                if (written && ! outcome.instrument.notices.isEmpty())
                    notices = " (" + plural (outcome.instrument.notices.size(), "notice", "notices") + ")";

                tellCreated (folder, words + notices, state, written);

                if (written)
                {
                    folder.written = true;
                    folder.writtenPreset = outcome.presetFile;
                    folder.writtenSamples.clear();

                    for (auto& line : folder.plan.lines)
                        folder.writtenSamples.add (line.entry.fileName);
                }

                changed = writesDone = true;

                if (&folder == getSelected())
                    showSelected();

                continue;
            }

            if (imported.read || imported.reading == nullptr)
                continue;

            const auto snapshot = imported.reading->getSnapshot();

            if (snapshot.cancelled)
            {
                folder.snapshot.cancelled = true;
                imported.reading = nullptr;
                changed = true;
                continue;
            }

            if (! snapshot.finished)
                continue;

            imported.read = true;
            imported.reading = nullptr;
            imported.stamp = snapshot.stamp;
            changed = true;
            // A font's presets are listed by bank and program, as a synthesiser lists them.
            auto outcomes = snapshot.outcomes;
            std::stable_sort (outcomes.begin(),
                              outcomes.end(),
                              [] (const ImportOutcome& a, const ImportOutcome& b)
                              { return a.instrument.fontPreset < b.instrument.fontPreset; });
            const auto many = outcomes.size() > 1;

            if (outcomes.empty())
            {
                ImportOutcome none;
                none.instrument.problems.add ("nothing to import");
                takeOutcome (folder, none, false);
                continue;
            }

            takeOutcome (folder, outcomes.front(), many);

            // A SoundFont's other presets are entries of their own, after its first.
            std::vector<juce::File> identities { folder.getIdentity() };

            for (size_t p = 1; p < outcomes.size(); ++p)
            {
                auto entry = std::make_unique<MapFolder>();
                entry->folder = folder.folder;
                entry->options = folder.options;
                entry->createWhenRead = folder.createWhenRead;
                entry->imported = std::make_unique<MapImport>();
                entry->imported->source = imported.source;
                entry->imported->read = true;
                entry->imported->stamp = imported.stamp;
                takeOutcome (*entry, outcomes[p], true);
                identities.push_back (entry->getIdentity());
                folders.insert (folders.begin() + (std::ptrdiff_t) (i + p), std::move (entry));

                if (selected > (int) i)
                    ++selected;
            }

            // A Create all waiting for the font waits for each of its presets instead, written
            // together as Create all writes a font read already.
            if (createAllRun != nullptr && createAllRun->isExpecting (folder.folder))
                createAllRun->replace (folder.folder, identities);

            if (many && folder.createWhenRead && ! inBox)
            {
                std::vector<MapFolder*> ready;

                for (size_t p = i; p < i + outcomes.size(); ++p)
                {
                    folders[p]->createWhenRead = false;

                    if (prepareImport (*folders[p]))
                        ready.push_back (folders[p].get());
                }

                writeImports (ready);
                writesDone = true;
            }

            if (&folder == getSelected())
                showSelected();

            int problems = 0;

            for (auto& outcome : outcomes)
                problems += outcome.instrument.problems.size();

            setStatus ("Read " + imported.source.getFullPathName()
                           + (many ? ": " + plural ((int) outcomes.size(), "preset", "presets") : juce::String())
                           + (problems > 0 ? ", " + plural (problems, "problem", "problems") : juce::String()) + ". "
                           + importReadOnlyWords,
                       problems > 0 ? MapState::problem : MapState::fine);
            i += outcomes.size() - 1;
        }

        // The side list shows what was written before the summary of a Create all is shown.
        if (writesDone)
        {
            updateFolderList();
            finishCreateAll();
        }

        return changed;
    }

    void MapWindowComponent::showImport (MapFolder& folder)
    {
        const auto& imported = *folder.imported;
        const auto& presetFile = imported.outcome.presetFile;
        // A font's samples are there to be heard once Create has written them.
        const auto heard = ! isFontPreset (folder) || folder.written;
        labelFolder.setText (
            imported.source.getFullPathName()
                + (isFontPreset (folder) ? ": " + presetFile.getFileNameWithoutExtension() : juce::String()) + "   ("
                + plural ((int) folder.plan.lines.size(), "sample", "samples") + ", "
                + describeState (folder.getState())
                + (presetFile != juce::File() ? ", to " + presetFile.getFullPathName() : "")
                + (heard ? "" : ", heard once written") + ")",
            juce::dontSendNotification);
        labelFolder.setTooltip (labelFolder.getText());
        labelFolder.setColour (juce::Label::textColourId,
                               folder.model.hasProblems ? MapColours::problem.brighter (0.3f) : MapColours::text);

        // What plays is the preset as the import writes it, its groups' settings and all.
        audition.setPreset (folder.getSampleFolder(),
                            heard ? imported.outcome.instrument.groups : std::vector<InstrumentGroup>());
    }

    void MapWindowComponent::showEditable (bool editable)
    {
        for (juce::Component* control : std::initializer_list<juce::Component*> {
                 &comboMode, &comboMiddleC, &comboLoops, &toggleSpread, &togglePitchCheck, &toggleTrim })
            control->setEnabled (editable);

        if (editable)
            togglePitchCheck.setEnabled (comboMode.getSelectedItemIndex() != 3
                                         && comboMode.getSelectedItemIndex() != 4);

        mapView.setReadOnly (! editable);
        problemList.setSettledHere (editable);
        inspector.setReadOnly (editable ? juce::String() : juce::String ("Shown as its source maps it"));
        waveformView.setReadOnly (! editable);
    }

    bool MapWindowComponent::prepareImport (MapFolder& folder)
    {
        auto& imported = *folder.imported;

        if (imported.writing != nullptr)
            return tellCreated (folder, imported.name + ": its preset is being written already", MapState::fine), false;

        if (! folder.snapshot.finished)
        {
            if (folder.snapshot.cancelled)
                return tellCreated (folder,
                                    imported.source.getFullPathName()
                                        + ": its reading was cancelled; open it again to write its preset",
                                    MapState::notice),
                       false;

            folder.createWhenRead = true;
            return setStatus (imported.source.getFullPathName() + ": its preset is written once it is read",
                              MapState::fine),
                   false;
        }

        if (folder.model.hasProblems)
            return tellCreated (
                       folder,
                       imported.name + ": "
                           + plural (imported.outcome.instrument.problems.size(), "problem keeps", "problems keep")
                           + " it from its preset, so nothing was written",
                       MapState::problem),
                   false;

        const auto& presetFile = imported.outcome.presetFile;

        if (const auto existing = findExistingPreset (presetFile))
        {
            const auto asked = createAllRun != nullptr && createAllRun->isExpecting (folder.getIdentity())
                                   ? createAllRun->replacements
                                   : Replacements::askForEach;
            auto replace = asked == Replacements::replaceAll;

            if (asked == Replacements::askForEach)
            {
                beforeBox();
                replace = askToReplacePreset (presetFile, *existing);
                afterBox();
            }

            if (! replace)
                return tellCreated (folder, "Kept " + presetFile.getFullPathName() + " as it was", MapState::notice),
                       false;
        }

        return true;
    }

    void MapWindowComponent::writeImports (const std::vector<MapFolder*>& entries)
    {
        if (entries.empty())
            return;

        const auto& source = entries.front()->imported->source;
        std::vector<PresetNumber> chosen;

        for (auto* entry : entries)
            if (const auto [bank, program] = entry->imported->outcome.instrument.fontPreset; bank >= 0)
                chosen.push_back ({ bank, program });

        // The box has asked: what is there is replaced, as sorvane-batch replaces it.
        const auto writing = std::make_shared<BackgroundImport> (
            source, WritingPolicy (Writing::write), std::move (chosen), importWriter);

        for (auto* entry : entries)
            entry->imported->writing = writing;

        setStatus ("Writing "
                       + (entries.size() == 1
                              ? entries.front()->imported->name
                              : plural ((int) entries.size(), "preset", "presets") + " of " + source.getFileName())
                       + "...",
                   MapState::fine);
        updateFolderList();
    }

    bool MapWindowComponent::hasImportChanged (const MapFolder& folder) const
    {
        // A few files' sizes and times, looked at as a folder's are before its Create writes.
        const auto& imported = *folder.imported;

        if (! imported.read || imported.writing != nullptr || imported.reading != nullptr)
            return false;

        auto now = stampSource (imported.source);
        addReadFiles (now, imported.source, { imported.outcome });
        return now != imported.stamp;
    }

    int MapWindowComponent::readImportAgain (const juce::File& source)
    {
        // A SoundFont's presets are entries of one reading: the first stays for the reading, and
        // the rest come back as it is read, as they came the first time.
        int first = -1;

        for (int i = 0; i < (int) folders.size();)
        {
            const auto& entry = *folders[(size_t) i];

            if (entry.imported == nullptr || entry.imported->source != source)
            {
                ++i;
                continue;
            }

            if (first < 0)
            {
                first = i++;
                continue;
            }

            folders.erase (folders.begin() + i);

            if (selected == i)
                selected = first;
            else if (selected > i)
                --selected;
        }

        auto& folder = *folders[(size_t) first];
        auto& imported = *folder.imported;
        folder.snapshot = {};
        folder.plan = {};
        folder.model = {};
        folder.planned = folder.written = false;
        imported.read = false;
        imported.outcome = {};
        imported.stamp = {};
        imported.name = source.getFileName();
        imported.reading = std::make_shared<BackgroundImport> (
            source, WritingPolicy (Writing::planOnly), std::vector<PresetNumber>(), pool);
        updateFolderList();

        if (selected == first)
            showSelected();

        return first;
    }

    void MapWindowComponent::readImportsAgainIfChanged()
    {
        juce::Array<juce::File> changed;

        for (auto& folder : folders)
            if (folder->imported != nullptr && ! changed.contains (folder->imported->source)
                && hasImportChanged (*folder))
                changed.add (folder->imported->source);

        for (auto& source : changed)
            readImportAgain (source);
    }
} // namespace sorvane
