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

        // Reads frames [start, start + count) into the channels, a file's first two.
        bool readFrames (juce::AudioFormatReader& reader,
                         std::vector<float>* channels,
                         int numChannels,
                         juce::int64 start,
                         int count)
        {
            float* destinations[2] = { channels[0].data() + start,
                                       numChannels > 1 ? channels[1].data() + start : nullptr };
            return reader.read (destinations, numChannels, start, count);
        }
    } // namespace

    SampleFrames StoredSample::getFrames() const noexcept
    {
        SampleFrames frames;
        const auto streamed = wholeFrames.load (std::memory_order_acquire);
        const auto& source = streamed > headFrames ? whole : head;

        for (int c = 0; c < 2; ++c)
            frames.channels[c] = source[juce::jmin (c, numChannels - 1)].data();

        frames.numFrames = juce::jmax (streamed, headFrames);
        return frames;
    }

    class SampleStore::Streamer final : public juce::Thread
    {
    public:
        explicit Streamer (SampleStore& s) : juce::Thread ("Sample streamer"), store (s) {}

        void run() override
        {
            while (! threadShouldExit())
            {
                int index = -1;
                store.requestFifo.read (1).forEach ([&] (int slot) { index = store.requests[(size_t) slot]; });

                if (index < 0)
                {
                    wait (2);
                    continue;
                }

                store.stream (*store.samples[(size_t) index]);
                --store.numPending;
            }
        }

    private:
        SampleStore& store;
    };

    SampleStore::SampleStore() : requests (4096, -1), streamer (std::make_unique<Streamer> (*this))
    {
        streamer->startThread();
    }

    SampleStore::~SampleStore() { streamer->stopThread (10000); }

    int SampleStore::add (const juce::File& file)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i]->file == file)
                return (int) i;

        auto sample = std::make_unique<StoredSample>();
        sample->file = file;
        auto open = openSample (file, sample->problem);

        if (sample->isPlayable())
        {
            auto& reader = *open.reader;
            sample->numChannels = juce::jmin (2, (int) reader.numChannels);
            sample->sampleRate = reader.sampleRate;
            sample->numFrames = juce::jmin (reader.lengthInSamples, maxFrames);
            sample->fileLoop = findFileLoop (open.facts);
            sample->headFrames = juce::jmin (sample->numFrames, (juce::int64) headFrames);

            // The head is as long as its frames for a voice's look-ahead, padded with silence.
            for (int c = 0; c < sample->numChannels; ++c)
                sample->head[c].assign ((size_t) headFrames, 0.0f);

            if (! readFrames (reader, sample->head, sample->numChannels, 0, (int) sample->headFrames))
                sample->problem = "cannot read its audio";
        }

        samples.push_back (std::move (sample));
        return (int) samples.size() - 1;
    }

    void SampleStore::request (int index) noexcept
    {
        auto& sample = *samples[(size_t) index];

        if (! sample.isPlayable() || sample.headFrames >= sample.numFrames || sample.requested.exchange (true))
            return;

        // Each sample is asked for once; where the queue is full, it plays its head alone until a
        // later voice asks again.
        bool queued = false;
        requestFifo.write (1).forEach ([&] (int slot) { requests[(size_t) slot] = index, queued = true; });

        if (queued)
            ++numPending;
        else
            sample.requested = false; // asked for again by the next voice
    }

    bool SampleStore::isStreamingDone() const noexcept { return numPending.load() == 0; }

    void SampleStore::waitUntilStreamed() const
    {
        while (! isStreamingDone())
            juce::Thread::sleep (1);
    }

    void SampleStore::stream (StoredSample& sample)
    {
        juce::String problem;
        auto open = openSample (sample.file, problem);

        if (problem.isNotEmpty())
            return;

        // Sized once, before any frame is published, and never again while voices read it.
        for (int c = 0; c < sample.numChannels; ++c)
            sample.whole[c].assign ((size_t) sample.numFrames + headFrames, 0.0f);

        constexpr int chunk = 1 << 16;

        for (juce::int64 start = 0; start < sample.numFrames && ! streamer->threadShouldExit(); start += chunk)
        {
            const auto count = (int) juce::jmin ((juce::int64) chunk, sample.numFrames - start);

            if (! readFrames (*open.reader, sample.whole, sample.numChannels, start, count))
                break;

            sample.wholeFrames.store (start + count, std::memory_order_release);
        }

        sample.loaded = true;
    }
} // namespace sorvane
