// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map's editing: every edit of the map or the inspector, and every settle from the
// problems list, is new options for the selected folder, recorded in its history so that Ctrl+Z
// and Ctrl+Shift+Z (or Ctrl+Y) give back exactly the options, and so the plan, before or after it.
#include "MapWindowComponent.h"

#include "ImportModel.h"
#include "MapColours.h"

#include "options/Plural.h"

#include <map>
#include <set>

namespace sorvane
{
    // The frames a line's loop crossfades over, where its entry carries them (as the loops' mending
    // gives them), or none.
    template <typename Entry>
    static auto getLoopCrossfade (const Entry& entry, int) -> decltype ((juce::int64) entry.loopCrossfade)
    {
        return (juce::int64) entry.loopCrossfade;
    }

    template <typename Entry>
    static juce::int64 getLoopCrossfade (const Entry&, long)
    {
        return 0;
    }

    /** Each line by its sample's name, as a thousand may be looked up at once. */
    static std::map<juce::String, const MapLine*> getLinesByName (const std::vector<MapLine>& lines)
    {
        std::map<juce::String, const MapLine*> byName;

        for (auto& line : lines)
            byName[line.entry.fileName] = &line;

        return byName;
    }

    void MapWindowComponent::setUpEditing()
    {
        addAndMakeVisible (inspector);
        addAndMakeVisible (waveformView);

        // The keyboard goes from the map to the inspector under it, then on to the lines.
        inspector.setExplicitFocusOrder (mapView.getExplicitFocusOrder());

        mapView.onZoneDragged = [this] (const juce::String& file, KeyMapView::ZoneEdge edge, int value)
        { editDragged (file, edge, value); };
        mapView.onLeaveOut = [this] (const juce::StringArray& files) { leaveOutSelected (files, true); };
        inspector.onFieldEdited = [this] (ChoiceField field, const juce::String& text) { editField (field, text); };
        inspector.onPutBack = [this] { leaveOutSelected (mapView.getSelectedFiles(), false); };
        waveforms.ready = [this] { showSelection(); };
        setUpWaveformEditing();
    }

    void MapWindowComponent::layOutEditing (juce::Rectangle<int> area)
    {
        // The inspector takes what the waveform leaves: the waveform a third of the width.
        waveformView.setBounds (area.removeFromRight (juce::jmax (220, area.getWidth() / 3)));
        area.removeFromRight (8);
        inspector.setBounds (area);
    }

    void MapWindowComponent::edit (const MapOptions& after, const juce::String& name)
    {
        auto* folder = getSelected();

        if (folder == nullptr)
            return;

        if (folder->imported != nullptr)
            return setStatus (importReadOnlyWords, MapState::notice);

        changeOptions (after, name);
        setStatus (name + " (Ctrl+Z undoes it)", MapState::fine);
    }

    void MapWindowComponent::undoEdit (bool redo)
    {
        auto* folder = getSelected();

        if (folder == nullptr)
            return;

        const auto name = redo ? folder->history.getRedoName() : folder->history.getUndoName();
        const auto options = redo ? folder->history.redo() : folder->history.undo();

        if (! options.has_value())
            return setStatus (redo ? "Nothing to redo." : "Nothing to undo.", MapState::notice);

        changeOptions (*options, name, false);
        setStatus ((redo ? "Redone: " : "Undone: ") + name, MapState::fine);
    }

    void MapWindowComponent::editDragged (const juce::String& file, KeyMapView::ZoneEdge edge, int value)
    {
        auto* folder = getSelected();

        if (folder == nullptr)
            return;

        const auto middleC = folder->options.middleC;
        juce::String name;
        const auto after = editChoices (folder->options,
                                        { file },
                                        [&] (SampleChoice& choice)
                                        {
                                            switch (edge)
                                            {
                                                case KeyMapView::ZoneEdge::loKey:
                                                    choice.loNote = value;
                                                    name = "lowest key " + getNoteName (value, middleC);
                                                    break;
                                                case KeyMapView::ZoneEdge::hiKey:
                                                    choice.hiNote = value;
                                                    name = "highest key " + getNoteName (value, middleC);
                                                    break;
                                                case KeyMapView::ZoneEdge::loVel:
                                                    choice.loVel = value;
                                                    name = "lowest velocity " + juce::String (value);
                                                    break;
                                                case KeyMapView::ZoneEdge::hiVel:
                                                    choice.hiVel = value;
                                                    name = "highest velocity " + juce::String (value);
                                                    break;
                                                case KeyMapView::ZoneEdge::root:
                                                    choice.root = value;
                                                    name = "root " + getNoteName (value, middleC);
                                                    break;
                                            }
                                        });

        edit (after, file + ": " + name);
    }

    void MapWindowComponent::editField (ChoiceField field, const juce::String& text)
    {
        auto* folder = getSelected();

        if (folder == nullptr || mapView.getSelectedFiles().isEmpty())
            return;

        // Every sample selected takes the text, or none does; each is read against its own rate
        // where its waveform was read, or else that of the one selected last, as they are shown.
        auto after = folder->options;
        int edited = 0;
        const auto& selectedFiles = mapView.getSelectedFiles();
        const std::set<juce::String> chosenFiles (selectedFiles.begin(), selectedFiles.end());
        const auto shown = getFieldContext (*folder, selectedFiles[selectedFiles.size() - 1]);
        const auto contextOf = [&] (const juce::String& file)
        {
            auto context = shown;

            if (const auto waveform = waveforms.find (folder->getSampleFolder().getChildFile (file)))
            {
                context.sampleRate = waveform->sampleRate;
                context.numFrames = waveform->numFrames;
            }

            return context;
        };

        for (auto& line : folder->plan.lines)
        {
            const auto& file = line.entry.fileName;

            if (chosenFiles.count (file) == 0)
                continue;

            auto choice = after.sampleChoices[file];

            if (const auto refusal = applyField (choice, line, field, text, contextOf (file)))
            {
                inspector.refuse ("Not taken: " + *refusal);
                return;
            }

            if (choice.isEmpty())
                after.sampleChoices.erase (file);
            else
                after.sampleChoices[file] = choice;

            ++edited;
        }

        if (edited == 0)
            return;

        static constexpr const char* names[] = { "root", "keys",  "velocities", "tuning",  "volume",
                                                 "pan",  "start", "loop start", "loop end" };
        const auto what = edited == 1 ? selectedFiles[selectedFiles.size() - 1] : plural (edited, "sample", "samples");
        edit (after, what + ": " + names[(size_t) field] + (text.trim().isEmpty() ? " as mapped" : " " + text.trim()));
    }

    void MapWindowComponent::leaveOutSelected (const juce::StringArray& files, bool out)
    {
        auto* folder = getSelected();

        if (folder == nullptr)
            return;

        juce::StringArray changing;

        for (auto& file : files)
            if (isLeftOut (folder->options, file) != out)
                changing.add (file);

        if (changing.isEmpty())
            return;

        const auto what = changing.size() == 1 ? changing[0] : plural (changing.size(), "sample", "samples");
        edit (out ? leaveOut (folder->options, changing) : putBack (folder->options, changing),
              out ? what + " left out" : what + " put back");
    }

    void MapWindowComponent::showLeftOut (MapFolder& folder)
    {
        // Each sample's place is kept while it is on the map, so that once left out (and gone
        // from the lines) it is still drawn where it was.
        for (auto& rectangle : folder.model.rectangles)
            if (rectangle.line >= 0 && rectangle.line < (int) folder.plan.lines.size())
                folder.lastPlaces[folder.plan.lines[(size_t) rectangle.line].entry.fileName] = rectangle;

        juce::StringArray files;
        std::vector<KeyMapView::LeftOutZone> gone;
        const auto inLines = getLinesByName (folder.plan.lines);

        for (auto& [file, choice] : folder.options.sampleChoices)
        {
            if (! choice.leftOut)
                continue;

            files.add (file);

            if (const auto place = folder.lastPlaces.find (file);
                inLines.count (file) == 0 && place != folder.lastPlaces.end())
                gone.push_back ({ file, place->second });
        }

        mapView.setLeftOut (files, gone);
    }

    void MapWindowComponent::showRows (MapFolder& folder)
    {
        // The samples left out follow the lines, each said to be left out, at the place it had.
        auto rows = folder.model.rows;
        auto lines = folder.plan.lines;
        const auto inLines = getLinesByName (folder.plan.lines);
        tableLeftOut.clear();

        for (auto& [file, choice] : folder.options.sampleChoices)
        {
            if (! choice.leftOut || inLines.count (file) > 0)
                continue;

            // One left out before the folder was opened has no place here yet, but is listed all
            // the same, so that it can be put back.
            MapLine line;
            line.entry.fileName = file;
            MapRow row;
            row.line = (int) lines.size();
            row.file = file;
            row.source = "left out";

            if (const auto place = folder.lastPlaces.find (file); place != folder.lastPlaces.end())
            {
                const auto& r = place->second;
                line.entry = { file, r.root, r.loKey, r.hiKey, r.loVel, r.hiVel };
                row.keys = "(" + getNoteName (r.loKey, folder.options.middleC) + " to "
                           + getNoteName (r.hiKey, folder.options.middleC) + ")";
            }

            lines.push_back (line);
            rows.push_back (row);
            tableLeftOut.add (file);
        }

        lineTable.setRows (rows, lines);

        // The table follows the map's selection by name, as the lines' places change with a plan.
        lineTable.setSelectedLine (getTableLine());
    }

    int MapWindowComponent::getTableLine() const
    {
        const auto& files = mapView.getSelectedFiles();

        if (mapView.getSelectedLine() >= 0 || files.isEmpty())
            return mapView.getSelectedLine();

        const auto gone = tableLeftOut.indexOf (files[files.size() - 1]);
        const auto* folder = getSelected();
        return gone >= 0 && folder != nullptr ? (int) folder->plan.lines.size() + gone : -1;
    }

    void MapWindowComponent::selectTableLine (int line)
    {
        const auto* folder = getSelected();
        const auto numLines = folder != nullptr ? (int) folder->plan.lines.size() : 0;

        if (line >= numLines && line - numLines < tableLeftOut.size())
            mapView.setSelectedFiles ({ tableLeftOut[line - numLines] });
        else
            mapView.setSelectedLine (line);
    }

    FieldContext MapWindowComponent::getFieldContext (const MapFolder& folder, const juce::String& file)
    {
        FieldContext context;
        context.middleC = folder.options.middleC;

        if (const auto waveform = waveforms.get (folder.getSampleFolder().getChildFile (file)))
        {
            context.sampleRate = waveform->sampleRate;
            context.numFrames = waveform->numFrames;
        }

        return context;
    }

    void MapWindowComponent::showSelection()
    {
        auto* folder = getSelected();
        std::vector<SampleInspector::Sample> samples;

        if (folder != nullptr)
        {
            const auto lines = getLinesByName (folder->plan.lines);

            for (auto& file : mapView.getSelectedFiles())
            {
                SampleInspector::Sample sample;
                sample.file = file;
                sample.leftOut = isLeftOut (folder->options, file);

                if (const auto line = lines.find (file); line != lines.end())
                    sample.line = line->second;

                if (const auto choice = folder->options.sampleChoices.find (file);
                    choice != folder->options.sampleChoices.end())
                    sample.choice = &choice->second;

                samples.push_back (sample);
            }

            // Only the sample the waveform shows is read for its rate, as a thousand selected are
            // not all read at once: the others take theirs where read already, or else its rate.
            if (! samples.empty())
            {
                const auto shown = getFieldContext (*folder, samples.back().file);

                for (auto& sample : samples)
                {
                    sample.context = shown;

                    if (const auto waveform = waveforms.find (folder->getSampleFolder().getChildFile (sample.file)))
                    {
                        sample.context.sampleRate = waveform->sampleRate;
                        sample.context.numFrames = waveform->numFrames;
                    }
                }
            }
        }

        inspector.show (samples);

        // The waveform of the sample selected last.
        if (samples.empty() || folder == nullptr)
        {
            waveformView.setWaveform (nullptr, "The waveform of the zone selected shows here");
            return showWaveformEditing();
        }

        const auto& last = samples.back();
        const auto waveform = waveforms.get (folder->getSampleFolder().getChildFile (last.file));
        waveformView.setWaveform (waveform,
                                  waveform != nullptr ? juce::String() : juce::String ("Reading " + last.file + "..."));

        if (waveform != nullptr && waveform->isEmpty())
            waveformView.setWaveform (nullptr, last.file + ": " + waveform->failure);

        WaveformView::Marks marks;

        if (last.line != nullptr)
            marks.start = last.line->entry.start.value_or (0);

        if (last.line != nullptr && last.line->entry.loop.has_value())
        {
            marks.loopStart = last.line->entry.loop->start;
            marks.loopEnd = last.line->entry.loop->end;
            marks.crossfade = getLoopCrossfade (last.line->entry, 0);
        }

        waveformView.setMarks (marks);
        showWaveformEditing();
    }

    bool MapWindowComponent::isEditingControl (juce::Component& component) const
    {
        for (auto* view : std::initializer_list<const juce::Component*> { &mapView, &lineTable, &waveformView })
            if (&component == view || view->isParentOf (&component))
                return true;

        return dynamic_cast<juce::TextEditor*> (&component) != nullptr && inspector.isParentOf (&component);
    }

    bool MapWindowComponent::handEditingKey (const juce::KeyPress& key)
    {
        auto* control = lastEditingFocus.getComponent();

        if (control == nullptr || inBox || ! control->isShowing() || ! control->isEnabled())
            return false;

        // As the framework offers a key: to the control, then to each component it lies in.
        for (; control != nullptr && control != this; control = control->getParentComponent())
            if (control->keyPressed (key))
                return true;

        return false;
    }
} // namespace sorvane
