// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The selected sample's waveform, drawn from the lowest and highest value of each slice, with its
// start, its loop and the loop's crossfade marked, each mark dragged to a new place (the loop's
// ends snapped to a clean seam unless Alt or Shift is held) and a button that plays the loop; and
// the waveforms read, kept by file, each read once on the pool rather than on the message thread.
#include "engine/LoopSnapping.h"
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
        const Marks& getMarks() const noexcept { return marks; }

        /** The marks a drag moves. */
        enum class Mark
        {
            start,
            loopStart,
            loopEnd
        };

        /** Where a mark is drawn, and the mark's frame a point along the waveform gives. */
        float getMarkX (Mark mark, juce::int64 frame) const;
        juce::int64 getMarkFrame (Mark mark, float x) const;

        /** The snapped place of a loop's end (or start) dragged to frame, the other end as given;
            nothing where no clean seam is near or the audio is not read yet.
        */
        std::function<std::optional<juce::int64> (Mark, juce::int64 other, juce::int64 frame)> snap;

        /** Called as a drag lets go of a mark somewhere new. */
        std::function<void (Mark, juce::int64 frame)> onMarkDragged;

        /** Called as Play loop is pressed (true) and pressed again (false). */
        std::function<void (bool)> onPlayLoop;

        /** Marks not dragged, as for an instrument mapped by its source; false as it opens. */
        void setReadOnly (bool shouldBeReadOnly) noexcept { readOnly = shouldBeReadOnly; }

        /** Play loop offered (a sample shown), or not, which also stops it. */
        void setCanPlayLoop (bool can);
        juce::Button& getPlayLoopButton() noexcept { return playLoopButton; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        bool keyPressed (const juce::KeyPress& key) override;

    private:
        bool readOnly = false;
        std::shared_ptr<const SampleWaveform> waveform;
        juce::String words;
        Marks marks;
        juce::TextButton playLoopButton { "Play loop" };

        /** A mark being dragged: where it is now and whether it snapped there. */
        struct Drag
        {
            Mark mark;
            juce::int64 frame = 0;
            bool snapped = false, snapOff = false;
        };
        std::optional<Drag> drag;

        juce::Rectangle<float> getWaveArea() const;
        std::optional<Mark> getMarkAt (float x) const;
        juce::int64 getFrameOf (Mark mark) const;
        juce::int64 placeDrag (Mark mark, juce::int64 frame, bool snapOn, bool& snapped) const;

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

    /** The audio of the sample the waveform shows, held whole for a drag of its loop to snap: one
        file at a time, read on the pool rather than on the message thread.
    */
    class LoopSnapReader
    {
    public:
        /** Reads on the pool given, which must outlive it. */
        explicit LoopSnapReader (juce::ThreadPool& readers);
        ~LoopSnapReader();

        /** The file's audio if read; otherwise nothing, and its reading begun (hearing its pitch
            from frame hear on), any other file's given up.
        */
        std::shared_ptr<const LoopSnapAudio> get (const juce::File& file, juce::int64 hear);

        /** Gives up the file held or being read. */
        void cancel();

    private:
        struct Reading
        {
            juce::File file;
            std::atomic<bool> cancelled { false };
            std::shared_ptr<const LoopSnapAudio> audio; ///< set on the message thread once read
        };

        juce::ThreadPool& readers;
        std::shared_ptr<Reading> reading;
    };
} // namespace sorvane
