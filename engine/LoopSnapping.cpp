// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopSnapping.h"

#include "analysis/LoopFinder.h"
#include "samplefile/SampleAudio.h"
#include "samplefile/SampleFileFacts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace sorvane
{
    namespace
    {
        // Loads the start of a sample into memory once, so that loop points can then be moved to
        // clean places without touching the file again. read copies the audio and measures its
        // period near a given frame; snapEnd and snapStart pass both to the search, holding the
        // loop's other end still. The audio kept is limited by time and by total samples.
        constexpr double maxSnapSeconds = 60.0;
        constexpr juce::int64 maxSnapSamples = 8 * 1024 * 1024; ///< 32 MB of floats
    } // namespace

    LoopSnapAudio LoopSnapAudio::read (const juce::File& file, juce::int64 hear, const std::atomic<bool>& cancelled)
    {
        LoopSnapAudio audio;
        juce::FileInputStream stream (file);

        if (stream.failedToOpen())
            return audio;

        const auto facts = readSampleFileFacts (stream);
        const auto reader = openSampleAudio (facts, stream);

        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels <= 0 || reader->sampleRate <= 0)
            return audio;

        // At most 8 channels are kept, and the sample limit is shared among them. At 48 kHz,
        // stereo stops at the 60 seconds, 2,880,000 frames, while 8 channels stop at 1,048,576
        // frames, about 22 seconds.
        const auto numChannels = (int) std::min<unsigned int> (reader->numChannels, 8);
        const auto frames = std::min ({ reader->lengthInSamples,
                                        (juce::int64) (maxSnapSeconds * reader->sampleRate),
                                        maxSnapSamples / numChannels });
        std::vector<std::vector<float>> channels ((size_t) numChannels, std::vector<float> ((size_t) frames));
        constexpr int blockFrames = 16384;
        juce::AudioBuffer<float> block (numChannels, blockFrames);

        for (juce::int64 done = 0; done < frames; done += blockFrames)
        {
            // Checked once a block, so a long file can be given up early. The result is filled in
            // only after the loop, so a partly copied sample is never returned.
            if (cancelled.load())
                return {};

            // The last block may be short: 40,000 frames are read as 16,384, 16,384 and 7,232.
            const auto count = (int) std::min<juce::int64> (blockFrames, frames - done);

            if (! reader->read (&block, 0, count, done, true, true))
                return {};

            for (int channel = 0; channel < numChannels; ++channel)
                std::copy (block.getReadPointer (channel),
                           block.getReadPointer (channel) + count,
                           channels[(size_t) channel].begin() + done);
        }

        audio.channels = std::move (channels);
        audio.numFrames = frames;

        // The view holds bare pointers into audio.channels, so it is built after the move and used
        // only while those vectors stay as they are.
        LoopAudio view;
        view.numFrames = frames;

        for (auto& channel : audio.channels)
            view.channels.push_back (channel.data());

        // A frame beyond what was loaded is brought back to the last one held.
        const auto from = juce::jlimit ((juce::int64) 0, frames - 1, hear);
        // Measured once here and kept, so each later snap uses the same period.
        audio.periodFrames = hearPeriod (view, from, frames - 1, reader->sampleRate);
        return audio;
    }

    static LoopAudio viewOf (const std::vector<std::vector<float>>& channels, juce::int64 numFrames)
    {
        LoopAudio view;
        view.numFrames = numFrames;

        for (auto& channel : channels)
            view.channels.push_back (channel.data());

        return view;
    }

    // Gives nothing unless the wanted end lies after the loop's start, so the search is never
    // handed an empty or reversed loop.
    std::optional<juce::int64> LoopSnapAudio::snapEnd (juce::int64 loopStart, juce::int64 frame) const
    {
        if (isEmpty() || frame <= loopStart)
            return std::nullopt;

        return findNearestCleanEnd (viewOf (channels, numFrames), { loopStart, frame, 0 }, frame, periodFrames);
    }

    // The mirror of snapEnd: the end stays put, and the wanted start must lie before it.
    std::optional<juce::int64> LoopSnapAudio::snapStart (juce::int64 loopEnd, juce::int64 frame) const
    {
        if (isEmpty() || frame >= loopEnd)
            return std::nullopt;

        return findNearestCleanStart (viewOf (channels, numFrames), { frame, loopEnd, 0 }, frame, periodFrames);
    }
} // namespace sorvane
