// SPDX-License-Identifier: GPL-3.0-or-later
// Sorvane Map's waveform edits: the start and the loop's ends dragged on the waveform of the sample
// shown, each drag one edit made as the inspector's field makes it (so undone and kept alike), the
// loop's ends snapped to a clean seam from the sample's audio read whole off the message thread;
// and Play loop, which holds the sample's root so that its loop is heard repeating.
#include "MapWindowComponent.h"

namespace sorvane
{
    void MapWindowComponent::setUpWaveformEditing()
    {
        waveformView.snap =
            [this] (WaveformView::Mark mark, juce::int64 other, juce::int64 frame) -> std::optional<juce::int64>
        {
            const auto* folder = getSelected();
            const auto* line = getShownLine();

            if (folder == nullptr || line == nullptr)
                return std::nullopt;

            const auto audio = loopAudio.get (folder->getSampleFolder().getChildFile (line->entry.fileName), other);

            if (audio == nullptr)
                return std::nullopt;

            return mark == WaveformView::Mark::loopEnd ? audio->snapEnd (other, frame)
                                                       : audio->snapStart (other, frame);
        };
        waveformView.onMarkDragged = [this] (WaveformView::Mark mark, juce::int64 frame) { editMark (mark, frame); };
        waveformView.onPlayLoop = [this] (bool on) { playLoop (on); };
    }

    const MapLine* MapWindowComponent::getShownLine() const
    {
        const auto* folder = getSelected();
        const auto& files = mapView.getSelectedFiles();

        if (folder == nullptr || files.isEmpty())
            return nullptr;

        for (auto& line : folder->plan.lines)
            if (line.entry.fileName == files[files.size() - 1])
                return &line;

        return nullptr;
    }

    void MapWindowComponent::editMark (WaveformView::Mark mark, juce::int64 frame)
    {
        auto* folder = getSelected();
        const auto* line = getShownLine();

        if (folder == nullptr || line == nullptr)
            return;

        const auto file = line->entry.fileName;
        const auto field = mark == WaveformView::Mark::start       ? ChoiceField::start
                           : mark == WaveformView::Mark::loopStart ? ChoiceField::loopStart
                                                                   : ChoiceField::loopEnd;
        const auto context = getFieldContext (*folder, file);
        auto after = folder->options;
        auto choice = after.sampleChoices[file];

        if (const auto refusal = applyField (choice, *line, field, juce::String (frame) + " frames", context))
            return setStatus ("Not taken: " + *refusal, MapState::notice);

        if (choice.isEmpty())
            after.sampleChoices.erase (file);
        else
            after.sampleChoices[file] = choice;

        static constexpr const char* names[] = { "start", "loop start", "loop end" };
        edit (after,
              file + ": " + names[(size_t) mark] + " " + describeFrames (frame, context.sampleRate) + " (frame "
                  + juce::String (frame) + ")");
    }

    void MapWindowComponent::showWaveformEditing()
    {
        const auto* folder = getSelected();
        const auto* line = getShownLine();
        const auto* waveform = waveformView.getWaveform();
        const auto shown = folder != nullptr && line != nullptr && waveform != nullptr && ! waveform->isEmpty();

        // Another sample shown ends the loop played of the one before.
        if (! shown || folder->getSampleFolder().getChildFile (line->entry.fileName) != loopFile)
            waveformView.setCanPlayLoop (false);

        waveformView.setCanPlayLoop (shown);

        // Its audio read whole where it has a loop to drag, heard from the loop's start.
        if (shown && line->entry.loop.has_value())
            loopAudio.get (folder->getSampleFolder().getChildFile (line->entry.fileName), line->entry.loop->start);
    }

    void MapWindowComponent::playLoop (bool on)
    {
        if (loopNote >= 0)
            audition.noteOff (std::exchange (loopNote, -1));

        const auto* line = getShownLine();

        if (! on || line == nullptr)
            return;

        // The root at the loudest velocity of the zone: the voice plays from the sample's start
        // and on through its loop for as long as it is held.
        sayWhereNothingSounds();
        loopNote = line->entry.rootNote;
        loopFile = getSelected()->folder.getChildFile (line->entry.fileName);
        audition.noteOn (loopNote, line->entry.hiVel);

        if (! toldNothingSounds)
            setStatus ("Playing " + line->entry.fileName + " at its root"
                           + (line->entry.loop.has_value() ? ", its loop repeating" : ", which has no loop")
                           + " (Stop loop or Space ends it)",
                       MapState::fine);
    }
} // namespace sorvane
