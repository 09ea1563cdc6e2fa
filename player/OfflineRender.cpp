// SPDX-License-Identifier: GPL-3.0-or-later
#include "OfflineRender.h"

#include "PresetPlayer.h"
#include "files/PresetFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace sorvane
{
    RenderResult renderPreset (const PresetReading& reading, const RenderRequest& request)
    {
        RenderResult result;
        SampleStore store;

        // The rate comes from the samples, which the player reads first; a player at a rate
        // asked for is made once.
        auto rate = request.rate.value_or (0.0);
        std::unique_ptr<PresetPlayer> player;

        if (rate <= 0)
        {
            player = std::make_unique<PresetPlayer> (reading, store, 48000.0);
            rate = player->getSampleRateOfZones() > 0 ? player->getSampleRateOfZones() : 48000.0;

            if (rate != 48000.0)
                player = std::make_unique<PresetPlayer> (reading, store, rate);
        }
        else
        {
            player = std::make_unique<PresetPlayer> (reading, store, rate);
        }

        result.sampleRate = rate;
        result.problems = player->getProblems();

        struct Event
        {
            juce::int64 at;
            juce::MidiMessage message;
        };

        std::vector<Event> events;
        juce::int64 lastRelease = 0;

        for (auto& note : request.notes)
        {
            const auto off = (juce::int64) std::llround (juce::jmax (0.0, note.seconds) * rate);
            events.push_back ({ 0, juce::MidiMessage::noteOn (1, note.note, (juce::uint8) note.velocity) });
            events.push_back ({ off, juce::MidiMessage::noteOff (1, note.note) });
            lastRelease = juce::jmax (lastRelease, off);
        }

        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.at < b.at; });

        const auto tail = request.release.has_value() ? (juce::int64) std::llround (*request.release * rate)
                                                      : (juce::int64) (RenderRequest::maxReleaseSeconds * rate);
        const auto maxLength = lastRelease + tail;
        const auto blockSize = juce::jmax (16, request.blockSize);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> left, right;
        size_t nextEvent = 0;

        for (juce::int64 start = 0; start < maxLength; start += blockSize)
        {
            const auto length = (int) juce::jmin ((juce::int64) blockSize, maxLength - start);
            midi.clear();

            for (; nextEvent < events.size() && events[nextEvent].at < start + length; ++nextEvent)
                midi.addEvent (events[nextEvent].message, (int) (events[nextEvent].at - start));

            block.clear();
            player->renderBlock (block, 0, length, midi);
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + length);
            right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + length);

            // Without a release asked for, the render ends once the last note is released and
            // every voice has ended.
            if (! request.release.has_value() && start + length > lastRelease && nextEvent == events.size()
                && player->getNumActiveVoices() == 0)
                break;

            store.waitUntilStreamed();
        }

        result.audio.setSize (2, (int) left.size());
        std::copy (left.begin(), left.end(), result.audio.getWritePointer (0));
        std::copy (right.begin(), right.end(), result.audio.getWritePointer (1));
        return result;
    }

    juce::Result writeRenderedWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        // The writer puts its header right when it is deleted, so it writes into memory first.
        juce::MemoryBlock bytes;
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate, 2, 32, {}, 0));

            if (writer == nullptr)
                return juce::Result::fail ("the rate cannot be written in a WAV file");

            if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
                return juce::Result::fail ("the audio could not be written");
        }

        return replaceFileWith (file,
                                [&bytes] (juce::OutputStream& out)
                                {
                                    return out.write (bytes.getData(), bytes.getSize())
                                               ? juce::Result::ok()
                                               : juce::Result::fail ("the audio could not be written");
                                });
    }
} // namespace sorvane
