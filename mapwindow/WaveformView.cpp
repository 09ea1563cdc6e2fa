// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveformView.h"

#include "MapColours.h"

#include <algorithm>

namespace sorvane
{
    WaveformView::WaveformView()
    {
        setTitle ("Waveform");
        setWantsKeyboardFocus (true);
        setHelpText ("Drag the start or the loop's ends; Alt or Shift held turns the snap to a clean seam off");

        addChildComponent (playLoopButton);
        playLoopButton.setClickingTogglesState (true);
        playLoopButton.setTooltip ("Plays the selected sample at its root until pressed again (Space)");
        playLoopButton.onClick = [this]
        {
            playLoopButton.setButtonText (playLoopButton.getToggleState() ? "Stop loop" : "Play loop");

            if (onPlayLoop != nullptr)
                onPlayLoop (playLoopButton.getToggleState());
        };
    }

    void WaveformView::setCanPlayLoop (bool can)
    {
        if (! can && playLoopButton.getToggleState())
            playLoopButton.setToggleState (false, juce::sendNotificationSync);

        playLoopButton.setVisible (can);
    }

    void WaveformView::resized()
    {
        playLoopButton.setBounds (getLocalBounds().reduced (4, 2).removeFromTop (20).removeFromRight (78));
    }

    juce::Rectangle<float> WaveformView::getWaveArea() const
    {
        return getLocalBounds().toFloat().reduced (4.0f, 6.0f).withTrimmedTop (18.0f);
    }

    float WaveformView::getMarkX (Mark mark, juce::int64 frame) const
    {
        const auto wave = getWaveArea();
        const auto numFrames = waveform != nullptr ? juce::jmax ((juce::int64) 1, waveform->numFrames) : 1;

        // A loop's end is its last frame played: its line is drawn after it.
        const auto at = mark == Mark::loopEnd ? frame + 1 : frame;
        return wave.getX() + wave.getWidth() * (float) ((double) at / (double) numFrames);
    }

    juce::int64 WaveformView::getMarkFrame (Mark mark, float x) const
    {
        const auto wave = getWaveArea();
        const auto numFrames = waveform != nullptr ? juce::jmax ((juce::int64) 1, waveform->numFrames) : 1;
        const auto at = (juce::int64) std::llround ((double) (x - wave.getX()) / juce::jmax (1.0f, wave.getWidth())
                                                    * (double) numFrames);
        return mark == Mark::loopEnd ? at - 1 : at;
    }

    juce::int64 WaveformView::getFrameOf (Mark mark) const
    {
        switch (mark)
        {
            case Mark::start:
                return marks.start;
            case Mark::loopStart:
                return marks.loopStart.value_or (0);
            case Mark::loopEnd:
                return marks.loopEnd.value_or (0);
        }

        return 0;
    }

    std::optional<WaveformView::Mark> WaveformView::getMarkAt (float x) const
    {
        if (waveform == nullptr || waveform->isEmpty())
            return std::nullopt;

        // The nearest mark within a few pixels; the loop's ends before the start where they meet.
        std::optional<Mark> nearest;
        auto distance = 5.0f;
        const auto hasLoop = marks.loopStart.has_value() && marks.loopEnd.has_value();

        for (auto mark : { Mark::loopEnd, Mark::loopStart, Mark::start })
        {
            if (mark != Mark::start && ! hasLoop)
                continue;

            if (const auto d = std::abs (getMarkX (mark, getFrameOf (mark)) - x); d < distance)
            {
                distance = d;
                nearest = mark;
            }
        }

        return nearest;
    }

    juce::int64 WaveformView::placeDrag (Mark mark, juce::int64 frame, bool snapOn, bool& snapped) const
    {
        // The start comes no later than the loop, the loop's start before its end, and its end
        // inside the audio.
        const auto last = juce::jmax ((juce::int64) 0, waveform->numFrames - 1);
        const auto hasLoop = marks.loopStart.has_value() && marks.loopEnd.has_value();
        juce::int64 low = 0, high = last;

        if (mark == Mark::start && hasLoop)
            high = *marks.loopStart;
        else if (mark == Mark::loopStart)
            low = marks.start, high = *marks.loopEnd - 1;
        else if (mark == Mark::loopEnd)
            low = *marks.loopStart + 1;

        frame = juce::jlimit (low, juce::jmax (low, high), frame);
        snapped = false;

        if (! snapOn || mark == Mark::start || snap == nullptr)
            return frame;

        const auto other = mark == Mark::loopEnd ? *marks.loopStart : *marks.loopEnd;

        if (const auto snappedFrame = snap (mark, other, frame);
            snappedFrame && *snappedFrame >= low && *snappedFrame <= high)
        {
            snapped = true;
            return *snappedFrame;
        }

        return frame;
    }

    void WaveformView::mouseMove (const juce::MouseEvent& e)
    {
        setMouseCursor (! readOnly && getMarkAt (e.position.x).has_value() ? juce::MouseCursor::LeftRightResizeCursor
                                                                           : juce::MouseCursor::NormalCursor);
    }

    void WaveformView::mouseDown (const juce::MouseEvent& e)
    {
        grabKeyboardFocus();

        if (const auto mark = readOnly ? std::nullopt : getMarkAt (e.position.x))
            drag = Drag { *mark, getFrameOf (*mark), false, false };
    }

    void WaveformView::mouseDrag (const juce::MouseEvent& e)
    {
        if (! drag.has_value())
            return;

        drag->snapOff = e.mods.isAltDown() || e.mods.isShiftDown();
        drag->frame = placeDrag (drag->mark, getMarkFrame (drag->mark, e.position.x), ! drag->snapOff, drag->snapped);
        repaint();
    }

    void WaveformView::mouseUp (const juce::MouseEvent& e)
    {
        if (! drag.has_value())
            return;

        // Let go where the drag last showed it: with the snap on or off as it was then.
        drag->frame = placeDrag (drag->mark, getMarkFrame (drag->mark, e.position.x), ! drag->snapOff, drag->snapped);
        const auto done = *drag;
        drag.reset();
        repaint();

        if (done.frame != getFrameOf (done.mark) && onMarkDragged != nullptr)
            onMarkDragged (done.mark, done.frame);
    }

    bool WaveformView::keyPressed (const juce::KeyPress& key)
    {
        if (key == juce::KeyPress::spaceKey && playLoopButton.isVisible())
        {
            playLoopButton.triggerClick();
            return true;
        }

        return false;
    }

    void WaveformView::setWaveform (std::shared_ptr<const SampleWaveform> newWaveform, const juce::String& newWords)
    {
        waveform = std::move (newWaveform);
        words = newWords;
        repaint();
    }

    void WaveformView::setMarks (const Marks& newMarks)
    {
        marks = newMarks;
        repaint();
    }

    void WaveformView::paint (juce::Graphics& g)
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour (MapColours::panel);
        g.fillRoundedRectangle (area, 3.0f);

        if (waveform == nullptr || waveform->isEmpty())
        {
            g.setColour (MapColours::dimText);
            g.setFont (13.0f);
            g.drawText (words, area.reduced (6.0f), juce::Justification::centred);
            return;
        }

        const auto wave = getWaveArea();
        const auto xOf = [&] (juce::int64 frame) { return getMarkX (Mark::start, frame); };

        // The marks as drawn: the one dragged where the drag has it.
        auto drawn = marks;

        if (drag.has_value())
        {
            if (drag->mark == Mark::start)
                drawn.start = drag->frame;
            else if (drag->mark == Mark::loopStart)
                drawn.loopStart = drag->frame;
            else
                drawn.loopEnd = drag->frame;
        }

        // The loop and its crossfade under the audio.
        if (drawn.loopStart.has_value() && drawn.loopEnd.has_value())
        {
            const auto loop = juce::Rectangle<float>::leftTopRightBottom (
                xOf (*drawn.loopStart), wave.getY(), xOf (*drawn.loopEnd + 1), wave.getBottom());
            g.setColour (MapColours::root.withAlpha (0.12f));
            g.fillRect (loop);

            if (drawn.crossfade > 0)
            {
                const auto fade = juce::Rectangle<float>::leftTopRightBottom (
                    xOf (juce::jmax (*drawn.loopStart, *drawn.loopEnd - drawn.crossfade)),
                    wave.getY(),
                    loop.getRight(),
                    wave.getBottom());
                g.setGradientFill (juce::ColourGradient (MapColours::notice.withAlpha (0.0f),
                                                         fade.getTopLeft(),
                                                         MapColours::notice.withAlpha (0.35f),
                                                         fade.getTopRight(),
                                                         false));
                g.fillRect (fade);
            }
        }

        // Each column the lowest and highest of the slices it covers.
        const auto& lows = waveform->lows;
        const auto& highs = waveform->highs;
        const auto columns = juce::jmax (1, (int) wave.getWidth());
        const auto centre = wave.getCentreY(), half = wave.getHeight() / 2.0f;
        g.setColour (MapColours::fine.brighter (0.3f));

        for (int x = 0; x < columns; ++x)
        {
            const auto from = (size_t) x * lows.size() / (size_t) columns;
            const auto to = juce::jmax (from + 1, (size_t) (x + 1) * lows.size() / (size_t) columns);
            auto low = 0.0f, high = 0.0f;

            for (auto i = from; i < to && i < lows.size(); ++i)
            {
                low = std::min (low, lows[i]);
                high = std::max (high, highs[i]);
            }

            const auto top = centre - juce::jlimit (0.0f, 1.0f, high) * half;
            const auto bottom = centre - juce::jlimit (-1.0f, 0.0f, low) * half;
            g.fillRect (wave.getX() + (float) x, top, 1.0f, juce::jmax (1.0f, bottom - top));
        }

        // The start, and the loop's ends, as lines across.
        const auto line = [&] (juce::int64 frame, juce::Colour colour, const juce::String& name)
        {
            const auto x = xOf (frame);
            g.setColour (colour);
            g.fillRect (x - 1.0f, wave.getY() - 4.0f, 2.0f, wave.getHeight() + 8.0f);
            g.setFont (11.0f);
            g.drawText (name,
                        juce::Rectangle<float> (x + 3.0f, area.getY() + 1.0f, 80.0f, 12.0f),
                        juce::Justification::centredLeft);
        };

        line (drawn.start, MapColours::text, "start");

        if (drawn.loopStart.has_value() && drawn.loopEnd.has_value())
        {
            line (*drawn.loopStart, MapColours::root, "loop");
            line (*drawn.loopEnd + 1, MapColours::root, {});
        }

        g.setColour (MapColours::dimText);
        g.setFont (11.0f);
        g.drawText (juce::String ((double) waveform->numFrames / juce::jmax (1.0, waveform->sampleRate), 2) + " s",
                    area.reduced (4.0f, 1.0f),
                    juce::Justification::bottomRight);

        // While a mark is dragged, where it is in seconds and frames, and whether it snapped.
        if (drag.has_value())
        {
            static constexpr const char* names[] = { "start", "loop start", "loop end" };
            const auto rate = juce::jmax (1.0, waveform->sampleRate);
            auto text = juce::String (names[(size_t) drag->mark]) + " " + juce::String ((double) drag->frame / rate, 4)
                        + " s (" + juce::String (drag->frame) + " frames)";

            if (drag->mark != Mark::start)
                text << (drag->snapOff ? ", snap off" : drag->snapped ? ", a clean seam" : ", no clean seam near");

            const auto box = area.reduced (4.0f, 1.0f).removeFromBottom (14.0f).withTrimmedRight (48.0f);
            g.setColour (MapColours::panel.withAlpha (0.85f));
            g.fillRect (box.withWidth (juce::jmin (box.getWidth(), (float) text.length() * 6.2f)));
            g.setColour (MapColours::text);
            g.drawText (text, box, juce::Justification::centredLeft);
        }
    }

    //==============================================================================
    WaveformCache::WaveformCache (juce::ThreadPool& pool) : readers (pool) {}

    WaveformCache::~WaveformCache()
    {
        *alive = false;
        cancelAll();
    }

    void WaveformCache::cancelAll()
    {
        for (auto& [key, reading] : readings)
            reading->cancelled = true;
    }

    std::shared_ptr<const SampleWaveform> WaveformCache::find (const juce::File& file) const
    {
        const auto found = readings.find (file.getFullPathName());
        return found != readings.end() && found->second->done ? found->second->waveform : nullptr;
    }

    void WaveformCache::forget (const juce::File& folder)
    {
        for (auto it = readings.begin(); it != readings.end();)
        {
            if (it->second->file.isAChildOf (folder))
            {
                it->second->cancelled = true;
                order.erase (std::remove (order.begin(), order.end(), it->first), order.end());
                it = readings.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    std::shared_ptr<const SampleWaveform> WaveformCache::get (const juce::File& file)
    {
        const auto key = file.getFullPathName();

        if (const auto found = readings.find (key); found != readings.end())
            return found->second->done ? found->second->waveform : nullptr;

        // A handful of samples is enough to go back and forth between; the oldest goes first.
        constexpr size_t kept = 48;

        while (order.size() >= kept)
        {
            if (auto oldest = readings.find (order.front()); oldest != readings.end())
            {
                oldest->second->cancelled = true;
                readings.erase (oldest);
            }

            order.erase (order.begin());
        }

        auto reading = std::make_shared<Reading>();
        reading->file = file;
        readings[key] = reading;
        order.push_back (key);

        // The job holds the reading and a flag of whether the cache is still there, never the cache.
        readers.addJob (
            [reading, alive = alive, this]
            {
                auto waveform = std::make_shared<SampleWaveform> (
                    readSampleWaveform (reading->file, numSlices, reading->cancelled));

                juce::MessageManager::callAsync (
                    [reading, waveform, alive, this]
                    {
                        reading->waveform = waveform;
                        reading->done = true;

                        if (*alive && ! reading->cancelled && ready != nullptr)
                            ready();
                    });
            });

        return nullptr;
    }

    //==============================================================================
    LoopSnapReader::LoopSnapReader (juce::ThreadPool& pool) : readers (pool) {}

    LoopSnapReader::~LoopSnapReader() { cancel(); }

    void LoopSnapReader::cancel()
    {
        if (reading != nullptr)
            reading->cancelled = true;

        reading.reset();
    }

    std::shared_ptr<const LoopSnapAudio> LoopSnapReader::get (const juce::File& file, juce::int64 hear)
    {
        if (reading != nullptr && reading->file == file)
            return reading->audio;

        cancel();
        reading = std::make_shared<Reading>();
        reading->file = file;

        // The job holds the reading alone; what it read is handed over on the message thread.
        readers.addJob (
            [job = reading, hear]
            {
                auto audio =
                    std::make_shared<const LoopSnapAudio> (LoopSnapAudio::read (job->file, hear, job->cancelled));
                juce::MessageManager::callAsync (
                    [job, audio]
                    {
                        if (! job->cancelled)
                            job->audio = audio;
                    });
            });

        return nullptr;
    }
} // namespace sorvane
