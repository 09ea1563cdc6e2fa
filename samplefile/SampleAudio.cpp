// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace sorvane
{
    namespace
    {
        // numBytes from 1 to 4.
        void putLittleEndian (std::string& bytes, juce::uint32 value, int numBytes)
        {
            jassert (numBytes >= 1 && numBytes <= 4);
            for (int i = 0; i < numBytes; ++i)
                bytes += (char) ((value >> (8 * i)) & 0xff);
        }

        void putBigEndian (std::string& bytes, juce::uint32 value, int numBytes)
        {
            jassert (numBytes >= 1 && numBytes <= 4);
            for (int i = numBytes; --i >= 0;)
                bytes += (char) ((value >> (8 * i)) & 0xff);
        }

        // A whole number of frames a second as an 80-bit extended number, whose top 32 bits of
        // mantissa are all the framework's reader looks at.
        void putExtended (std::string& bytes, juce::uint32 rate)
        {
            int exponent = 31;

            while ((rate & 0x80000000u) == 0)
            {
                rate <<= 1;
                --exponent;
            }

            putBigEndian (bytes, (juce::uint32) (16383 + exponent), 2);
            putBigEndian (bytes, rate, 4);
            putBigEndian (bytes, 0, 4);
        }

        std::string makeWavHeader (const SampleFileFacts::Format& format, juce::uint32 dataBytes)
        {
            std::string bytes ("RIFF");
            putLittleEndian (bytes, 36 + dataBytes, 4);
            bytes += "WAVEfmt ";
            putLittleEndian (bytes, 16, 4);
            putLittleEndian (bytes, format.floatingPoint ? 3 : 1, 2);
            putLittleEndian (bytes, (juce::uint32) format.numChannels, 2);
            putLittleEndian (bytes, (juce::uint32) format.sampleRate, 4);
            // The byte rate in 64 bits: a file's own rate and frame size may say more than fits.
            putLittleEndian (bytes, (juce::uint32) ((juce::int64) format.sampleRate * format.bytesPerFrame), 4);
            putLittleEndian (bytes, (juce::uint32) format.bytesPerFrame, 2);
            putLittleEndian (bytes, (juce::uint32) format.bitsPerSample, 2);
            bytes += "data";
            putLittleEndian (bytes, dataBytes, 4);
            return bytes;
        }

        std::string
            makeAiffHeader (const SampleFileFacts::Format& format, juce::uint32 dataBytes, juce::int64 numFrames)
        {
            // Big-endian integers are plain AIFF; the rest AIFF-C, with the compression type that
            // names them.
            const auto* compression = format.floatingPoint ? "fl32" : format.littleEndian ? "sowt" : nullptr;
            const auto commonSize = compression != nullptr ? 22u : 18u;
            std::string bytes ("FORM");
            putBigEndian (bytes, 4 + 8 + commonSize + 16 + dataBytes, 4);
            bytes += compression != nullptr ? "AIFCCOMM" : "AIFFCOMM";
            putBigEndian (bytes, commonSize, 4);
            putBigEndian (bytes, (juce::uint32) format.numChannels, 2);
            putBigEndian (bytes, (juce::uint32) numFrames, 4);
            putBigEndian (bytes, (juce::uint32) format.bitsPerSample, 2);
            putExtended (bytes, (juce::uint32) format.sampleRate);

            if (compression != nullptr)
                bytes += compression;

            bytes += "SSND";
            putBigEndian (bytes, 8 + dataBytes, 4);
            putBigEndian (bytes, 0, 4); // offset
            putBigEndian (bytes, 0, 4); // block size
            return bytes;
        }

        /** The header, then the audio bytes of the file. */
        class AudioView final : public juce::InputStream
        {
        public:
            AudioView (std::string headerBytes, juce::InputStream& f, juce::int64 start, juce::int64 numBytes)
                : header (std::move (headerBytes)), file (f), audioStart (start), audioBytes (numBytes)
            {
            }

            juce::int64 getTotalLength() override { return (juce::int64) header.size() + audioBytes; }
            bool isExhausted() override { return position >= getTotalLength(); }
            juce::int64 getPosition() override { return position; }

            bool setPosition (juce::int64 newPosition) override
            {
                position = juce::jlimit ((juce::int64) 0, getTotalLength(), newPosition);
                return true;
            }

            int read (void* dest, int maxBytes) override
            {
                auto* out = static_cast<char*> (dest);
                int numRead = 0;
                const auto headerSize = (juce::int64) header.size();

                if (position < headerSize && maxBytes > 0)
                {
                    const auto n = (int) juce::jmin ((juce::int64) maxBytes, headerSize - position);
                    std::memcpy (out, header.data() + position, (size_t) n);
                    position += n;
                    numRead += n;
                }

                const auto wanted = juce::jmin ((juce::int64) (maxBytes - numRead), getTotalLength() - position);

                if (wanted > 0 && file.setPosition (audioStart + position - headerSize))
                {
                    const auto n = juce::jmax (0, file.read (out + numRead, (int) wanted));
                    position += n;
                    numRead += n;
                }

                return numRead;
            }

        private:
            std::string header;
            juce::InputStream& file;
            juce::int64 audioStart, audioBytes, position = 0;
        };
    } // namespace

    std::unique_ptr<juce::AudioFormatReader> openSampleAudio (const SampleFileFacts& facts, juce::InputStream& file)
    {
        // A FLAC stream's frames go to the framework's FLAC reader behind its STREAMINFO block
        // alone, which is always the first: the reader never sees the other blocks, and a stream
        // that does not give its length is never decoded to its end to find it.
        if (facts.container == SampleFileFacts::Container::flac)
        {
            static juce::FlacAudioFormat flac;
            char info[34];

            if (! facts.format.has_value() || facts.audioStart < 0 || facts.numFrames <= 0 || ! file.setPosition (8)
                || file.read (info, 34) != 34)
                return {};

            auto header = std::string ("fLaC\x80\x00\x00\x22", 8) + std::string (info, 34);
            return std::unique_ptr<juce::AudioFormatReader> (flac.createReaderFor (
                new AudioView (std::move (header), file, facts.audioStart, facts.audioBytes), true));
        }

        if (! facts.format.has_value() || facts.audioStart < 0 || facts.format->bytesPerFrame <= 0)
            return {};

        const auto& format = *facts.format;
        const auto bytesPerFrame = (juce::int64) format.bytesPerFrame;

        // Whole frames, as many as the file holds of those it declares, and no more than a 32-bit
        // header can give: far more than any listening reads.
        const auto available =
            juce::jlimit ((juce::int64) 0, facts.audioBytes, file.getTotalLength() - facts.audioStart);
        const auto numFrames = juce::jmin (
            facts.container == SampleFileFacts::Container::aiff ? facts.numFrames : available / bytesPerFrame,
            available / bytesPerFrame,
            (juce::int64) 0x7fff0000 / bytesPerFrame);
        const auto dataBytes = (juce::uint32) (numFrames * bytesPerFrame);

        auto header = facts.container == SampleFileFacts::Container::aiff
                          ? makeAiffHeader (format, dataBytes, numFrames)
                          : makeWavHeader (format, dataBytes);

        // The formats hold nothing but their names and rates.
        static juce::WavAudioFormat wav;
        static juce::AiffAudioFormat aiff;
        auto& reader = facts.container == SampleFileFacts::Container::aiff ? static_cast<juce::AudioFormat&> (aiff)
                                                                           : static_cast<juce::AudioFormat&> (wav);

        return std::unique_ptr<juce::AudioFormatReader> (
            reader.createReaderFor (new AudioView (std::move (header), file, facts.audioStart, dataBytes), true));
    }

    std::optional<std::vector<float>> readMonoStart (juce::AudioFormatReader& reader, juce::int64 maxFrames)
    {
        // Only the sample sizes that the readers convert, and no more channels than a recording
        // has: the AIFF reader takes any size its header gives, and with frames larger than its
        // buffer it reads on forever without moving.
        const auto bits = reader.bitsPerSample;

        if (reader.input == nullptr || reader.numChannels < 1 || reader.numChannels > 64 || reader.lengthInSamples <= 0
            || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return {};

        const auto numChannels = (int) reader.numChannels;
        const auto numFrames = (int) juce::jmin (reader.lengthInSamples, maxFrames, (juce::int64) 0x7fffffff);

        // Mixed a block at a time.
        constexpr int blockSize = 4096;
        juce::AudioBuffer<float> block (numChannels, blockSize);
        std::vector<float> mono ((size_t) juce::jmax (0, numFrames), 0.0f);

        for (int blockStart = 0; blockStart < numFrames; blockStart += blockSize)
        {
            const auto numInBlock = juce::jmin (blockSize, numFrames - blockStart);
            block.clear();

            if (! reader.read (block.getArrayOfWritePointers(), numChannels, blockStart, numInBlock))
                return {};

            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto* data = block.getReadPointer (channel);

                for (int i = 0; i < numInBlock; ++i)
                    mono[(size_t) (blockStart + i)] +=
                        std::isfinite (data[i]) ? juce::jlimit (-1.0f, 1.0f, data[i]) / (float) numChannels : 0.0f;
            }
        }

        return mono;
    }

    std::optional<std::vector<std::vector<float>>>
        readChannels (juce::AudioFormatReader& reader, juce::int64 firstFrame, juce::int64 maxFrames)
    {
        const auto bits = reader.bitsPerSample;

        if (reader.input == nullptr || reader.numChannels < 1 || reader.numChannels > 64 || firstFrame < 0
            || firstFrame >= reader.lengthInSamples || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return {};

        const auto numChannels = (int) reader.numChannels;
        const auto numFrames =
            (int) juce::jmin (reader.lengthInSamples - firstFrame, maxFrames, (juce::int64) 0x7fffffff);

        constexpr int blockSize = 4096;
        juce::AudioBuffer<float> block (numChannels, blockSize);
        std::vector<std::vector<float>> channels ((size_t) numChannels,
                                                  std::vector<float> ((size_t) juce::jmax (0, numFrames)));

        for (int blockStart = 0; blockStart < numFrames; blockStart += blockSize)
        {
            const auto numInBlock = juce::jmin (blockSize, numFrames - blockStart);
            block.clear();

            if (! reader.read (block.getArrayOfWritePointers(), numChannels, firstFrame + blockStart, numInBlock))
                return {};

            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto* data = block.getReadPointer (channel);
                auto& out = channels[(size_t) channel];

                for (int i = 0; i < numInBlock; ++i)
                    out[(size_t) (blockStart + i)] =
                        std::isfinite (data[i]) ? juce::jlimit (-1.0f, 1.0f, data[i]) : 0.0f;
            }
        }

        return channels;
    }
} // namespace sorvane
