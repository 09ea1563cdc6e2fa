// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveformView.h"

#include "MapColours.h"

#include <algorithm>

namespace sorvane
{
    WaveformView::WaveformView() { setTitle ("Waveform"); }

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

        const auto wave = area.reduced (4.0f, 6.0f);
        const auto numFrames = (double) juce::jmax ((juce::int64) 1, waveform->numFrames);
        const auto xOf = [&] (juce::int64 frame)
        { return wave.getX() + wave.getWidth() * (float) ((double) frame / numFrames); };

        // The loop and its crossfade under the audio.
        if (marks.loopStart.has_value() && marks.loopEnd.has_value())
        {
            const auto loop = juce::Rectangle<float>::leftTopRightBottom (
                xOf (*marks.loopStart), wave.getY(), xOf (*marks.loopEnd + 1), wave.getBottom());
            g.setColour (MapColours::root.withAlpha (0.12f));
            g.fillRect (loop);

            if (marks.crossfade > 0)
            {
                const auto fade = juce::Rectangle<float>::leftTopRightBottom (
                    xOf (juce::jmax (*marks.loopStart, *marks.loopEnd - marks.crossfade)),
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

        line (marks.start, MapColours::text, "start");

        if (marks.loopStart.has_value() && marks.loopEnd.has_value())
        {
            line (*marks.loopStart, MapColours::root, "loop");
            line (*marks.loopEnd + 1, MapColours::root, {});
        }

        g.setColour (MapColours::dimText);
        g.setFont (11.0f);
        g.drawText (juce::String ((double) waveform->numFrames / juce::jmax (1.0, waveform->sampleRate), 2) + " s",
                    area.reduced (4.0f, 1.0f),
                    juce::Justification::bottomRight);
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
} // namespace sorvane
