// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The samples a player plays, as sfizz's FilePool keeps them: the first frames of each held in
// memory from the start, and the rest read from its file by a thread of its own while a voice
// plays it, then let go a moment after the last voice on it ends, so that the audio thread only
// reads memory and a folder's samples are not all held at once.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sorvane
{
    /** The frames of one sample a voice can read now: from frame 0, numFrames of them, the first
        headFrames in the head and the rest in the tail.
    */
    struct SampleFrames
    {
        const float* head[2] {};
        const float* tail[2] {}; ///< frame headFrames onwards
        juce::int64 headFrames = 0;
        juce::int64 numFrames = 0;

        /** Where count frames from first lie side by side in memory, or nullptr where they do not
            (across the head's end, or not read yet).
        */
        const float* span (int channel, juce::int64 first, int count) const noexcept
        {
            if (first < 0 || first + count > numFrames)
                return nullptr;

            if (first + count <= headFrames)
                return head[channel] + first;

            return first >= headFrames ? tail[channel] + (first - headFrames) : nullptr;
        }

        /** One frame, silent where it cannot be read. */
        float get (int channel, juce::int64 frame) const noexcept
        {
            if (frame < 0 || frame >= numFrames)
                return 0.0f;

            return frame < headFrames ? head[channel][frame] : tail[channel][frame - headFrames];
        }
    };

    /** What a sample file is and its first frames: read once, and shared by every store that
        plays the file while it is unchanged.
    */
    struct SampleHead
    {
        juce::File file;
        juce::int64 fileSize = 0, modified = 0; ///< as it was read, to know it again
        juce::String problem; ///< why it cannot be played; empty where it can
        int numChannels = 0; ///< 1 or 2: a file's first two channels
        double sampleRate = 0;
        juce::int64 numFrames = 0;
        std::optional<std::pair<juce::int64, juce::int64>> fileLoop; ///< its own loop, both frames included
        std::vector<float> frames[2]; ///< the first headFrames, once
        juce::int64 headFrames = 0;
    };

    /** The heads read lately, by file, for stores built one after another (as an audition is
        rebuilt after each edit) to read only the samples that changed. It holds a head while some
        store does. Any thread but the audio thread.
    */
    class SampleHeads
    {
    public:
        /** The file's head of at least wantedFrames (or the whole file), read where it is new,
            changed or too short.
        */
        std::shared_ptr<const SampleHead> get (const juce::File& file, juce::int64 wantedFrames);

        /** How many heads were read from their files, in all. */
        int getNumRead() const noexcept { return numRead.load(); }

    private:
        struct Entry
        {
            juce::int64 fileSize = 0, modified = 0;
            std::weak_ptr<const SampleHead> head;
        };

        std::mutex lock;
        std::map<juce::String, Entry> entries;
        std::atomic<int> numRead { 0 };
    };

    /** One sample file as a store plays it: its head, and the rest while voices play it. */
    class StoredSample
    {
    public:
        juce::File file;
        juce::String problem; ///< why it cannot be played; empty where it can
        int numChannels = 0;
        double sampleRate = 0;
        juce::int64 numFrames = 0;
        std::optional<std::pair<juce::int64, juce::int64>> fileLoop;

        bool isPlayable() const noexcept { return problem.isEmpty(); }

        /** What can be read now; called on the audio thread. */
        SampleFrames getFrames() const noexcept;

    private:
        friend class SampleStore;
        void takeHead (std::shared_ptr<const SampleHead> newHead);

        std::shared_ptr<const SampleHead> head;

        // The audio thread's own: the voices on it, and the reading it asked for last.
        int users = 0;
        std::uint16_t generation = 0;
        bool asked = false;

        // The streamer's word to the audio thread: the reading it is for, and the frames from 0
        // that can be read for it.
        std::atomic<std::uint64_t> published { 0 };

        // The streamer's own.
        std::vector<float> tail[2];
        juce::int64 tailRead = 0;
        std::unique_ptr<juce::FileInputStream> stream;
        std::unique_ptr<juce::AudioFormatReader> reader;
        bool wanted = false, reading = false, failed = false;
        std::uint16_t wantedGeneration = 0;
        int waitingLoads = 0;
        juce::uint32 freeAt = 0;
    };

    /** The samples, by file, and the thread that streams them. */
    class SampleStore
    {
    public:
        /** How many frames of each sample are held from the start where a voice reads it at its own
            rate: long enough for the streamer to answer, as it looks for work every millisecond and
            reads the next frames of every sample playing in turn.
        */
        static constexpr int headFrames = 8192;
        /** A head grows with the pitch a sample is played up to, up to this many times. */
        static constexpr int maxHeadScale = 8;
        /** The longest sample read: about 45 minutes at 48 kHz. */
        static constexpr juce::int64 maxFrames = (juce::int64) 1 << 27;

        /** Reads its heads through those given (shared with other stores), or its own; holds a
            sample's streamed frames this long after its last voice ends.
        */
        explicit SampleStore (std::shared_ptr<SampleHeads> heads = nullptr, int lingerMilliseconds = 1000);
        ~SampleStore();

        /** The sample's index, adding it (and reading its first frames, enough for a voice playing
            it at up to maxIncrement of its frames an output frame) where it is new. Not on the
            audio thread, and not while a player of the store plays.
        */
        int add (const juce::File& file, double maxIncrement = 1.0);

        const StoredSample& get (int index) const noexcept { return *samples[(size_t) index]; }
        int size() const noexcept { return (int) samples.size(); }

        /** A voice starts on the sample: the rest is read unless it is already. On the audio
            thread; it neither locks nor allocates.
        */
        void request (int index) noexcept;

        /** A voice on the sample has ended; once none plays it, the rest is let go a moment later.
            On the audio thread; it neither locks nor allocates.
        */
        void release (int index) noexcept;

        /** Whether every reading asked for is done. */
        bool isStreamingDone() const noexcept;

        /** Waits until every reading asked for is done; for an offline render, between blocks. */
        void waitUntilStreamed() const;

        /** The bytes of streamed frames held now, beside the heads. */
        juce::int64 getStreamedBytes() const noexcept { return streamedBytes.load(); }

        /** The head frames each sample holds, for the heads of the store's samples. */
        juce::int64 getHeadBytes() const noexcept;

    private:
        class Streamer;

        struct Command
        {
            int index = -1;
            std::uint16_t generation = 0;
            bool load = false;
        };

        bool post (const Command& command) noexcept;
        bool takeCommands();
        void load (int index, std::uint16_t generation);
        void unload (int index, std::uint16_t generation);
        bool readChunks();
        void freeLingering();
        void finishWaiting (StoredSample& sample);

        std::shared_ptr<SampleHeads> heads;
        const int lingerMilliseconds;
        std::vector<std::unique_ptr<StoredSample>> samples;
        std::map<juce::String, int> indices;
        std::vector<Command> commands;
        juce::AbstractFifo commandFifo { 8192 };
        std::atomic<int> pendingLoads { 0 };
        std::atomic<juce::int64> streamedBytes { 0 };
        std::vector<StoredSample*> streaming; ///< the streamer's: samples whose rest is held or being read
        std::unique_ptr<Streamer> streamer;
    };
} // namespace sorvane
