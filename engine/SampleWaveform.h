// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sample's waveform for a window to draw: its audio read whole, once, as the player reads it
// (the facts first, then the framework's reader handed the audio they locate), and kept as the
// lowest and highest value of each of a fixed number of slices, so that the drawing costs the
// same however long the sample is. Never called on a message thread: the read takes its time.
#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace sorvane
{
    struct SampleWaveform
    {
        double sampleRate = 0;
        juce::int64 numFrames = 0;
        std::vector<float> lows, highs; ///< a slice each, every channel mixed in: empty where nothing could be read
        juce::String failure; ///< why nothing could be read, where nothing was

        bool isEmpty() const noexcept { return lows.empty(); }
    };

    /** Reads the file's audio into at most numSlices slices, stopping early (and giving nothing)
        once cancelled is set.
    */
    SampleWaveform readSampleWaveform (const juce::File& file, int numSlices, const std::atomic<bool>& cancelled);
} // namespace sorvane
