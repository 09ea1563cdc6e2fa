// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The samples a player plays, as sfizz's FilePool keeps them: the first frames of each held in
// memory from the start, and the whole of a sample read from its file by a thread of its own
// once a voice asks for it, so that the audio thread only reads memory.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane
{
    /** The frames of one sample a voice can read now: from frame 0, numFrames of them. */
    struct SampleFrames
    {
        const float* channels[2] {};
        juce::int64 numFrames = 0;
    };

    /** One sample file: what it is, its first frames, and the whole of it once streamed. */
    class StoredSample
    {
    public:
        juce::File file;
        juce::String problem; ///< why it cannot be played; empty where it can
        int numChannels = 0; ///< 1 or 2: a file's first two channels
        double sampleRate = 0;
        juce::int64 numFrames = 0;
        std::optional<std::pair<juce::int64, juce::int64>> fileLoop; ///< its own loop, both frames included

        bool isPlayable() const noexcept { return problem.isEmpty(); }

        /** What can be read now; called on the audio thread. */
        SampleFrames getFrames() const noexcept;

    private:
        friend class SampleStore;
        std::vector<float> head[2];
        juce::int64 headFrames = 0;
        std::vector<float> whole[2]; ///< sized before wholeFrames is first raised, never resized after
        std::atomic<juce::int64> wholeFrames { 0 };
        std::atomic<bool> requested { false }, loaded { false };
    };

    /** The samples, by file, and the thread that streams them. */
    class SampleStore
    {
    public:
        /** How many frames of each sample are held from the start. */
        static constexpr int headFrames = 8192;
        /** The longest sample read: about 45 minutes at 48 kHz. */
        static constexpr juce::int64 maxFrames = (juce::int64) 1 << 27;

        SampleStore();
        ~SampleStore();

        /** The sample's index, adding it (and reading its first frames) where it is new. Not on
            the audio thread, and not while a player of the store plays: the streamer reads the
            samples as they are.
        */
        int add (const juce::File& file);

        const StoredSample& get (int index) const noexcept { return *samples[(size_t) index]; }
        int size() const noexcept { return (int) samples.size(); }

        /** Asks for the whole of a sample; called on the audio thread, it neither locks nor
            allocates.
        */
        void request (int index) noexcept;

        /** Whether every sample asked for is read to its end (or could not be). */
        bool isStreamingDone() const noexcept;

        /** Waits until every sample asked for is read; for an offline render, between blocks. */
        void waitUntilStreamed() const;

    private:
        class Streamer;
        void stream (StoredSample& sample);

        std::vector<std::unique_ptr<StoredSample>> samples;
        std::vector<int> requests;
        juce::AbstractFifo requestFifo { 4096 };
        std::atomic<int> numPending { 0 };
        std::unique_ptr<Streamer> streamer;
    };
} // namespace sorvane
