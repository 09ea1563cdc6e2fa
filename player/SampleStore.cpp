// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleStore.h"

#include "samplefile/SampleAudio.h"
#include "samplefile/SampleFileFacts.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace sorvane
{
    namespace
    {
        // A WAV file's first forward loop, or an AIFF file's sustain loop between its markers.
        std::optional<std::pair<juce::int64, juce::int64>> findFileLoop (const SampleFileFacts& facts)
        {
            if (facts.sampler.has_value() && facts.sampler->firstForwardLoop.has_value())
                return std::pair<juce::int64, juce::int64> { facts.sampler->firstForwardLoop->start,
                                                             facts.sampler->firstForwardLoop->end };

            if (facts.aiffInstrument.has_value() && facts.aiffInstrument->sustainPlayMode != 0)
            {
                std::optional<juce::int64> begin, end;

                for (auto& marker : facts.markers)
                {
                    if (marker.id == facts.aiffInstrument->sustainBeginMarker)
                        begin = marker.position;

                    if (marker.id == facts.aiffInstrument->sustainEndMarker)
                        end = marker.position;
                }

                // A marker lies between frames, so the loop's last frame is the one before its end.
                if (begin.has_value() && end.has_value() && *end > *begin)
                    return std::pair<juce::int64, juce::int64> { *begin, *end - 1 };
            }

            return {};
        }

        struct OpenSample
        {
            std::unique_ptr<juce::FileInputStream> stream;
            std::unique_ptr<juce::AudioFormatReader> reader;
            SampleFileFacts facts;
        };

        OpenSample openSample (const juce::File& file, juce::String& problem)
        {
            OpenSample open;
            open.stream = std::make_unique<juce::FileInputStream> (file);

            if (! open.stream->openedOk())
                return (problem = "cannot open it: " + open.stream->getStatus().getErrorMessage(), std::move (open));

            open.facts = readSampleFileFacts (*open.stream);
            open.reader = openSampleAudio (open.facts, *open.stream);

            if (open.reader == nullptr || open.reader->numChannels < 1 || open.reader->lengthInSamples <= 0
                || open.reader->sampleRate < 1000 || open.reader->sampleRate > 768000)
                problem = "not audio that can be played";

            return open;
        }

        // Reads count frames from the file's frame start into the channels from their frame at,
        // a file's first two.
        bool readFrames (juce::AudioFormatReader& reader,
                         std::vector<float>* channels,
                         int numChannels,
                         juce::int64 at,
                         juce::int64 start,
                         int count)
        {
            float* destinations[2] = { channels[0].data() + at, numChannels > 1 ? channels[1].data() + at : nullptr };
            return reader.read (destinations, numChannels, start, count);
        }

        // The generation of a reading and the frames it has, in one word the audio thread reads.
        constexpr int frameBits = 48;
        constexpr std::uint64_t frameMask = ((std::uint64_t) 1 << frameBits) - 1;

        std::uint64_t pack (std::uint16_t generation, juce::int64 frames)
        {
            return ((std::uint64_t) generation << frameBits) | ((std::uint64_t) frames & frameMask);
        }

        juce::int64 modificationOf (const juce::File& file) { return file.getLastModificationTime().toMilliseconds(); }
    } // namespace

    std::shared_ptr<const SampleHead> SampleHeads::get (const juce::File& file, juce::int64 wantedFrames)
    {
        const auto fileSize = file.getSize();
        const auto modified = modificationOf (file);
        {
            const std::lock_guard<std::mutex> guard (lock);
            const auto found = entries.find (file.getFullPathName());

            if (found != entries.end() && found->second.fileSize == fileSize && found->second.modified == modified)
                if (auto head = found->second.head.lock())
                    if (head->headFrames >= wantedFrames || head->headFrames >= head->numFrames
                        || ! head->problem.isEmpty())
                        return head;
        }

        auto head = std::make_shared<SampleHead>();
        head->file = file;
        head->fileSize = fileSize;
        head->modified = modified;
        auto open = openSample (file, head->problem);

        if (head->problem.isEmpty())
        {
            auto& reader = *open.reader;
            head->numChannels = juce::jmin (2, (int) reader.numChannels);
            head->sampleRate = reader.sampleRate;
            head->numFrames = juce::jmin (reader.lengthInSamples, SampleStore::maxFrames);
            head->fileLoop = findFileLoop (open.facts);
            head->headFrames = juce::jmin (head->numFrames, wantedFrames);

            for (int c = 0; c < head->numChannels; ++c)
                head->frames[c].assign ((size_t) head->headFrames, 0.0f);

            if (! readFrames (reader, head->frames, head->numChannels, 0, 0, (int) head->headFrames))
                head->problem = "cannot read its audio";
        }

        ++numRead;
        const std::lock_guard<std::mutex> guard (lock);

        // Heads no store holds any more are forgotten as new ones come.
        for (auto i = entries.begin(); i != entries.end();)
            i = i->second.head.expired() ? entries.erase (i) : std::next (i);

        entries[file.getFullPathName()] = { fileSize, modified, head };
        return head;
    }

    //==============================================================================
    void StoredSample::takeHead (std::shared_ptr<const SampleHead> newHead)
    {
        head = std::move (newHead);
        file = head->file;
        problem = head->problem;
        numChannels = head->numChannels;
        sampleRate = head->sampleRate;
        numFrames = head->numFrames;
        fileLoop = head->fileLoop;
    }

    SampleFrames StoredSample::getFrames() const noexcept
    {
        SampleFrames frames;
        frames.headFrames = head->headFrames;
        frames.numFrames = head->headFrames;

        for (int c = 0; c < 2; ++c)
            frames.head[c] = head->frames[juce::jmin (c, numChannels - 1)].data();

        // The tail is read only while the streamer's word is for the reading asked for last: it
        // lets go of the tail only after the audio thread has given it up.
        if (asked)
        {
            const auto word = published.load (std::memory_order_acquire);

            if ((std::uint16_t) (word >> frameBits) == generation
                && (juce::int64) (word & frameMask) > frames.headFrames)
            {
                frames.numFrames = (juce::int64) (word & frameMask);

                for (int c = 0; c < 2; ++c)
                    frames.tail[c] = tail[juce::jmin (c, numChannels - 1)].data();
            }
        }

        return frames;
    }

    //==============================================================================
    class SampleStore::Streamer final : public juce::Thread
    {
    public:
        explicit Streamer (SampleStore& s) : juce::Thread ("Sample streamer"), store (s) {}

        void run() override
        {
            while (! threadShouldExit())
            {
                // The audio thread cannot wake it (the framework's event takes a mutex), so it
                // looks for work every millisecond while idle; the heads are long enough for that.
                const auto tookCommands = store.takeCommands();
                const auto readSome = store.readChunks();
                store.freeLingering();

                if (! tookCommands && ! readSome)
                    wait (1);
            }
        }

    private:
        SampleStore& store;
    };

    SampleStore::SampleStore (std::shared_ptr<SampleHeads> h, int linger)
        : heads (h != nullptr ? std::move (h) : std::make_shared<SampleHeads>())
        , lingerMilliseconds (linger)
        , commands ((size_t) 8192)
        , streamer (std::make_unique<Streamer> (*this))
    {
        streaming.reserve (256);
        streamer->startThread();
    }

    SampleStore::~SampleStore() { streamer->stopThread (10000); }

    int SampleStore::add (const juce::File& file, double maxIncrement)
    {
        const auto scale = juce::jlimit (1.0, (double) maxHeadScale, maxIncrement);
        const auto wanted = (juce::int64) std::ceil (scale * headFrames / 1024.0) * 1024;
        const auto found = indices.find (file.getFullPathName());

        if (found != indices.end())
        {
            auto& sample = *samples[(size_t) found->second];

            if (sample.isPlayable() && sample.head->headFrames < juce::jmin (wanted, sample.numFrames))
                sample.takeHead (heads->get (file, wanted));

            return found->second;
        }

        auto sample = std::make_unique<StoredSample>();
        sample->takeHead (heads->get (file, wanted));
        samples.push_back (std::move (sample));
        indices[file.getFullPathName()] = (int) samples.size() - 1;
        return (int) samples.size() - 1;
    }

    juce::int64 SampleStore::getHeadBytes() const noexcept
    {
        juce::int64 bytes = 0;

        for (auto& sample : samples)
            bytes += sample->head->headFrames * sample->head->numChannels * (juce::int64) sizeof (float);

        return bytes;
    }

    bool SampleStore::post (const Command& command) noexcept
    {
        bool written = false;
        commandFifo.write (1).forEach ([&] (int slot) { commands[(size_t) slot] = command, written = true; });
        return written;
    }

    void SampleStore::request (int index) noexcept
    {
        auto& sample = *samples[(size_t) index];

        if (! sample.isPlayable())
            return;

        ++sample.users;

        if (sample.asked || sample.head->headFrames >= sample.numFrames)
            return;

        // Where the queue is full, the sample plays its head alone until a later voice asks again.
        ++pendingLoads;
        const auto generation = (std::uint16_t) (sample.generation + 1);

        if (post ({ index, generation, true }))
        {
            sample.generation = generation;
            sample.asked = true;
        }
        else
        {
            --pendingLoads;
        }
    }

    void SampleStore::release (int index) noexcept
    {
        auto& sample = *samples[(size_t) index];

        if (! sample.isPlayable() || sample.users <= 0 || --sample.users > 0 || ! sample.asked)
            return;

        // Where the queue is full, the tail stays held (and readable) until the next voice ends.
        if (post ({ index, sample.generation, false }))
            sample.asked = false;
    }

    bool SampleStore::isStreamingDone() const noexcept { return pendingLoads.load() <= 0; }

    void SampleStore::waitUntilStreamed() const
    {
        while (! isStreamingDone())
        {
            streamer->notify();
            juce::Thread::sleep (1);
        }
    }

    bool SampleStore::takeCommands()
    {
        bool took = false;

        for (;;)
        {
            Command command;
            commandFifo.read (1).forEach ([&] (int slot) { command = commands[(size_t) slot]; });

            if (command.index < 0)
                return took;

            took = true;
            command.load ? load (command.index, command.generation) : unload (command.index, command.generation);
        }
    }

    void SampleStore::finishWaiting (StoredSample& sample)
    {
        pendingLoads -= sample.waitingLoads;
        sample.waitingLoads = 0;
    }

    void SampleStore::load (int index, std::uint16_t generation)
    {
        auto& sample = *samples[(size_t) index];
        sample.wanted = true;
        sample.wantedGeneration = generation;
        sample.freeAt = 0;
        ++sample.waitingLoads;

        const auto& head = *sample.head;

        if (sample.tail[0].empty() && ! sample.failed)
        {
            juce::String problem;
            auto open = openSample (sample.file, problem);

            // The file changed since its head was read: only the head is played.
            if (problem.isNotEmpty() || open.reader->lengthInSamples < head.numFrames
                || (int) juce::jmin (2u, open.reader->numChannels) != head.numChannels)
            {
                sample.failed = true;
            }
            else
            {
                sample.stream = std::move (open.stream);
                sample.reader = std::move (open.reader);
                const auto rest = (size_t) (head.numFrames - head.headFrames);

                for (int c = 0; c < head.numChannels; ++c)
                    sample.tail[c].assign (rest, 0.0f);

                streamedBytes += (juce::int64) (rest * sizeof (float)) * head.numChannels;
                sample.tailRead = 0;
                sample.reading = true;
                streaming.push_back (&sample);
            }
        }

        sample.published.store (pack (generation, sample.failed ? head.headFrames : head.headFrames + sample.tailRead),
                                std::memory_order_release);

        if (! sample.reading)
            finishWaiting (sample);
    }

    void SampleStore::unload (int index, std::uint16_t generation)
    {
        auto& sample = *samples[(size_t) index];
        if (generation != sample.wantedGeneration)
            return;

        // The audio thread reads no more of it; it is let go a moment later, unless asked again.
        sample.wanted = false;
        sample.published.store (0, std::memory_order_release);
        sample.freeAt =
            juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter() + (juce::uint32) lingerMilliseconds);
        finishWaiting (sample);
    }

    bool SampleStore::readChunks()
    {
        // One chunk of every sample being read in turn, so that a long one holds up none of the rest.
        constexpr int chunk = 1 << 15;
        bool readSome = false;

        for (auto* streamed : streaming)
        {
            auto& sample = *streamed;

            if (! sample.reading || ! sample.wanted)
                continue;

            const auto& head = *sample.head;
            const auto count =
                (int) juce::jmin ((juce::int64) chunk, head.numFrames - head.headFrames - sample.tailRead);
            const auto ok = readFrames (*sample.reader,
                                        sample.tail,
                                        head.numChannels,
                                        sample.tailRead,
                                        head.headFrames + sample.tailRead,
                                        count);
            readSome = true;

            if (ok)
            {
                sample.tailRead += count;
                sample.published.store (pack (sample.wantedGeneration, head.headFrames + sample.tailRead),
                                        std::memory_order_release);
            }

            if (! ok || sample.tailRead >= head.numFrames - head.headFrames)
            {
                sample.reading = false;
                sample.reader.reset();
                sample.stream.reset();
                finishWaiting (sample);
            }
        }

        return readSome;
    }

    void SampleStore::freeLingering()
    {
        const auto now = juce::Time::getMillisecondCounter();

        for (auto i = streaming.begin(); i != streaming.end();)
        {
            auto& sample = **i;

            if (sample.wanted || sample.freeAt == 0 || (juce::int32) (now - sample.freeAt) < 0)
            {
                ++i;
                continue;
            }

            streamedBytes -= (juce::int64) (sample.tail[0].size() * sizeof (float)) * sample.head->numChannels;

            for (auto& channel : sample.tail)
                std::vector<float>().swap (channel);

            sample.reading = false;
            sample.reader.reset();
            sample.stream.reset();
            sample.tailRead = 0;
            sample.freeAt = 0;
            i = streaming.erase (i);
        }
    }
} // namespace sorvane
