// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The selected sample's waveform, drawn from the lowest and highest value of each slice, with its
// start, its loop and the loop's crossfade marked; and the waveforms read, kept by file, each read
// once on the pool rather than on the message thread.
#include "engine/SampleWaveform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace sorvane
{
    class WaveformView final : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        WaveformView();

        /** What the line plays of the sample, in frames. */
        struct Marks
        {
            juce::int64 start = 0;
            std::optional<juce::int64> loopStart, loopEnd;
            juce::int64 crossfade = 0; ///< the frames before the loop's end faded into its start
        };

        /** The waveform to draw (nothing: words instead, such as while it is read). */
        void setWaveform (std::shared_ptr<const SampleWaveform> newWaveform, const juce::String& words);
        void setMarks (const Marks& newMarks);

        const SampleWaveform* getWaveform() const noexcept { return waveform.get(); }

        void paint (juce::Graphics& g) override;

    private:
        std::shared_ptr<const SampleWaveform> waveform;
        juce::String words;
        Marks marks;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformView)
    };

    /** The waveforms read, by file: those of a folder are forgotten when it is read again, as its
        files changed, so that nothing on the message thread asks the system of a file.
    */
    class WaveformCache
    {
    public:
        /** Reads on the pool given, which must outlive it (its jobs are waited for with the pool). */
        explicit WaveformCache (juce::ThreadPool& readers);
        ~WaveformCache();

        /** The file's waveform if read; otherwise nothing, and its reading is begun, with ready called
            on the message thread once it is done.
        */
        std::shared_ptr<const SampleWaveform> get (const juce::File& file);

        /** The file's waveform if read, without beginning to read it. */
        std::shared_ptr<const SampleWaveform> find (const juce::File& file) const;

        /** Forgets the waveforms of the files in the folder, to be read again when next asked for. */
        void forget (const juce::File& folder);

        /** Stops every reading still running, as the window goes. */
        void cancelAll();

        std::function<void()> ready;

        /** How many slices a waveform is read into: enough for a wide window. */
        static constexpr int numSlices = 2048;

    private:
        struct Reading
        {
            juce::File file;
            std::atomic<bool> cancelled { false }, done { false };
            std::shared_ptr<const SampleWaveform> waveform;
        };

        juce::ThreadPool& readers;
        std::map<juce::String, std::shared_ptr<Reading>> readings;
        std::vector<juce::String> order; ///< the keys, the oldest first, so that the cache stays small
        std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    };
} // namespace sorvane
