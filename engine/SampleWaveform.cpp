// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleWaveform.h"

#include "samplefile/SampleAudio.h"
#include "samplefile/SampleFileFacts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace sorvane
{
    SampleWaveform readSampleWaveform (const juce::File& file, int numSlices, const std::atomic<bool>& cancelled)
    {
        SampleWaveform waveform;
        juce::FileInputStream stream (file);

        if (stream.failedToOpen())
        {
            waveform.failure = stream.getStatus().getErrorMessage();
            return waveform;
        }

        const auto facts = readSampleFileFacts (stream);
        const auto reader = openSampleAudio (facts, stream);

        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels <= 0 || numSlices <= 0)
        {
            waveform.failure = "its audio cannot be read";
            return waveform;
        }

        waveform.sampleRate = reader->sampleRate;
        waveform.numFrames = reader->lengthInSamples;

        const auto slices = (int) std::min<juce::int64> (numSlices, waveform.numFrames);
        const auto channels = (int) std::min<unsigned int> (reader->numChannels, 8);
        std::vector<float> lows ((size_t) slices, 0.0f), highs ((size_t) slices, 0.0f);
        constexpr int blockFrames = 16384;
        juce::AudioBuffer<float> block (channels, blockFrames);

        for (juce::int64 done = 0; done < waveform.numFrames; done += blockFrames)
        {
            if (cancelled.load())
                return {};

            const auto frames = (int) std::min<juce::int64> (blockFrames, waveform.numFrames - done);

            if (! reader->read (&block, 0, frames, done, true, true))
            {
                waveform.failure = "its audio cannot be read";
                return waveform;
            }

            for (int channel = 0; channel < channels; ++channel)
            {
                const auto* samples = block.getReadPointer (channel);

                for (int i = 0; i < frames; ++i)
                {
                    const auto slice = (size_t) ((done + i) * slices / waveform.numFrames);
                    lows[slice] = std::min (lows[slice], samples[i]);
                    highs[slice] = std::max (highs[slice], samples[i]);
                }
            }
        }

        waveform.lows = std::move (lows);
        waveform.highs = std::move (highs);
        return waveform;
    }
} // namespace sorvane
