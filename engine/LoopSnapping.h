// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sample's audio held whole for a window's drag of its loop, so that each step of the drag can
// snap an end to the nearest clean seam by the one measure (analysis/LoopSeam) without reading
// the file again: read once off the message thread, then asked on any thread.
#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>
#include <vector>

namespace sorvane
{
    class LoopSnapAudio
    {
    public:
        LoopSnapAudio() = default;

        /** Reads the file's audio (no more than its first minute, nor some 32 MB of samples) and
            hears its pitch from frame hear on. Never called on a message thread; gives nothing
            once cancelled is set.
        */
        static LoopSnapAudio read (const juce::File& file, juce::int64 hear, const std::atomic<bool>& cancelled);

        bool isEmpty() const noexcept { return numFrames == 0; }
        juce::int64 getNumFrames() const noexcept { return numFrames; }
        double getPeriodFrames() const noexcept { return periodFrames; }

        /** The loop end nearest frame whose seam with loopStart is clean, or nothing where none is
            near (or the audio does not hold it).
        */
        std::optional<juce::int64> snapEnd (juce::int64 loopStart, juce::int64 frame) const;

        /** The loop start nearest frame whose seam with loopEnd is clean, or nothing. */
        std::optional<juce::int64> snapStart (juce::int64 loopEnd, juce::int64 frame) const;

    private:
        std::vector<std::vector<float>> channels;
        juce::int64 numFrames = 0;
        double periodFrames = 0;
    };
} // namespace sorvane
