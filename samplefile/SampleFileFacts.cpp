// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleFileFacts.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace sorvane
{
    namespace
    {
        using ChunkId = SampleFileFacts::ChunkId;

        /** Reads at given places through a few windows of the file, so that the chunk headers and the
            small chunks near them take one read of the file between them, whether a chunk is read as
            it is listed or after the whole file's chunks are.
        */
        class ChunkSource
        {
        public:
            // The file's start is read before anything else, whatever length the stream gives:
            // a pipe has none until it is read.
            explicit ChunkSource (juce::InputStream& s) : stream (s)
            {
                if (stream.getPosition() == 0 || stream.setPosition (0))
                    windows[0].length = juce::jmax (0, stream.read (windows[0].bytes, windowSize));

                windows[0].lastUsed = ++uses;

                length = juce::jmax (stream.getTotalLength(), (juce::int64) windows[0].length);
            }

            juce::int64 getLength() const noexcept { return length; }

            /** Exactly numBytes from position, all inside the file, or false. */
            bool read (juce::int64 position, void* dest, int numBytes)
            {
                if (position < 0 || numBytes < 0 || position + numBytes > length)
                    return false;

                if (numBytes > windowSize)
                    return stream.setPosition (position) && stream.read (dest, numBytes) == numBytes;

                auto* window = findWindow (position, numBytes);

                if (window == nullptr)
                    return false;

                std::memcpy (dest, window->bytes + (position - window->start), (size_t) numBytes);
                return true;
            }

        private:
            static constexpr int windowSize = 4096, numWindows = 4;

            struct Window
            {
                char bytes[windowSize]; // only its first length bytes are ever read
                juce::int64 start = 0;
                int length = 0;
                juce::uint32 lastUsed = 0;
            };

            // The window that holds the bytes, or the one used longest ago filled from position.
            Window* findWindow (juce::int64 position, int numBytes)
            {
                auto* oldest = &windows[0];

                for (auto& window : windows)
                {
                    if (position >= window.start && position + numBytes <= window.start + window.length)
                    {
                        window.lastUsed = ++uses;
                        return &window;
                    }

                    if (window.lastUsed < oldest->lastUsed)
                        oldest = &window;
                }

                oldest->start = position;
                oldest->length = (int) juce::jmin ((juce::int64) windowSize, length - position);
                oldest->lastUsed = ++uses;

                if (! stream.setPosition (position) || stream.read (oldest->bytes, oldest->length) != oldest->length)
                {
                    oldest->length = 0;
                    return nullptr;
                }

                return oldest;
            }

            juce::InputStream& stream;
            juce::int64 length = 0;
            Window windows[numWindows];
            juce::uint32 uses = 0;
        };

        juce::uint32 littleEndian32 (const char* p) { return juce::ByteOrder::littleEndianInt (p); }
        juce::uint32 bigEndian32 (const char* p) { return juce::ByteOrder::bigEndianInt (p); }
        int littleEndian16 (const char* p) { return (int) juce::ByteOrder::littleEndianShort (p); }
        int bigEndian16 (const char* p) { return (int) juce::ByteOrder::bigEndianShort (p); }

        bool is (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }

        // The format a WAV fmt chunk gives, as the framework's WAV reader takes it: PCM of up to
        // 32 bits, 32-bit floating point, or either as an extensible format.
        std::optional<SampleFileFacts::Format> readWavFormat (const char* body, juce::int64 size)
        {
            if (size < 16)
                return {};

            const auto tag = littleEndian16 (body);
            const auto rate = (juce::int32) littleEndian32 (body + 4);
            const auto bytesPerSecond = (juce::int32) littleEndian32 (body + 8);
            SampleFileFacts::Format format;
            format.numChannels = littleEndian16 (body + 2);
            format.sampleRate = rate;
            format.bitsPerSample = littleEndian16 (body + 14);

            // Some writers give a container size beyond 64 bits: the frame size is then taken from
            // the byte rate.
            if (format.bitsPerSample > 64 && rate != 0)
            {
                format.bytesPerFrame = bytesPerSecond / rate;

                // In 64 bits, as a byte rate far beyond the rate's gives more bits than an int holds.
                if (format.numChannels != 0)
                    format.bitsPerSample =
                        (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max(),
                                                         8 * (juce::int64) format.bytesPerFrame / format.numChannels);
            }
            else
            {
                format.bytesPerFrame = format.numChannels * format.bitsPerSample / 8;
            }

            if (tag == 3)
            {
                format.floatingPoint = true;
            }
            else if (tag == 0xfffe)
            {
                // The sub-format's GUID, as the file holds it: PCM, floating point, or PCM for
                // ambisonics.
                static constexpr unsigned char pcmGuid[] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                             0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
                static constexpr unsigned char floatGuid[] = { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                               0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
                static constexpr unsigned char ambisonicGuid[] = { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11,
                                                                   0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

                if (size < 40)
                    return {};

                const auto* guid = body + 24;

                if (std::memcmp (guid, floatGuid, 16) == 0)
                    format.floatingPoint = true;
                else if (std::memcmp (guid, pcmGuid, 16) != 0 && std::memcmp (guid, ambisonicGuid, 16) != 0)
                    return {};
            }
            else if (tag != 1)
            {
                return {};
            }

            if (format.sampleRate <= 0 || format.numChannels <= 0 || format.bytesPerFrame <= 0
                || format.bitsPerSample > 32)
                return {};

            return format;
        }

        // The format an AIFF COMM chunk gives, as the framework's AIFF reader takes it: its rate
        // as a whole number of frames a second, from an 80-bit extended number from 1 to 2^29.
        std::optional<SampleFileFacts::Format> readAiffFormat (const char* body, juce::int64 size)
        {
            if (size < 18)
                return {};

            SampleFileFacts::Format format;
            format.numChannels = bigEndian16 (body);
            format.bitsPerSample = bigEndian16 (body + 6);
            // As the framework works it out: each count read as a signed short, then multiplied as
            // unsigned, so that a header's nonsense wraps rather than overflows.
            const auto asFrameworkReadsIt = [] (int count) { return (unsigned int) (short) count; };
            format.bytesPerFrame =
                (int) ((asFrameworkReadsIt (format.numChannels) * asFrameworkReadsIt (format.bitsPerSample)) >> 3);
            format.littleEndian = false;

            const auto* rate = reinterpret_cast<const unsigned char*> (body + 8);

            if ((rate[0] & 0x80) != 0 || rate[0] != 0x40 || rate[1] > 0x1c)
                return {};

            format.sampleRate = (int) (bigEndian32 (body + 10) >> (16414 - bigEndian16 (body + 8)));

            if (size > 18)
            {
                const auto* compression = body + 18;

                if (is (compression, "sowt"))
                    format.littleEndian = true;
                else if (is (compression, "fl32") || is (compression, "FL32"))
                    format.floatingPoint = true;
                else if (! is (compression, "NONE") && ! is (compression, "twos"))
                    return {};
            }

            if (format.sampleRate <= 0 || format.numChannels <= 0)
                return {};

            return format;
        }

        using Fault = SampleFileFacts::Fault;

        bool setFault (SampleFileFacts& facts, Fault kind, const ChunkId& chunk)
        {
            facts.fault = kind;
            facts.faultChunk = chunk;
            return false;
        }

        /** A chunk as the file's list of chunks gives it: its id, where its body starts, and its
            size (for an RF64 file's audio, the size its ds64 chunk gives).
        */
        struct Chunk
        {
            ChunkId id {};
            juce::int64 bodyStart = 0, size = 0;

            bool is (const char* name) const { return std::memcmp (id.data(), name, 4) == 0; }
        };

        /** A WAV or AIFF file's chunks in their order, as far as the walk over them went, and the
            fault that ended it, if one did.
        */
        struct ChunkList
        {
            std::vector<Chunk> chunks;
            Fault fault = Fault::none; ///< too many chunks, or a chunk (faultChunk) past the end
            ChunkId faultChunk {};
        };

        /** How a container lays out its chunks. */
        struct Layout
        {
            bool bigEndian = false;
            const char* audioId = "data"; ///< the chunk of audio, which alone may run past the end
            bool rf64 = false; ///< sizes of 0xffffffff are given by the ds64 chunk
        };

        // The data chunk's size that an RF64 file's ds64 chunk gives, where it gives one.
        std::optional<juce::int64> readRf64DataSize (ChunkSource& source, const Chunk& chunk)
        {
            char body[28];

            if (chunk.size < 28 || ! source.read (chunk.bodyStart, body, 28))
                return {};

            return (juce::int64) juce::ByteOrder::littleEndianInt64 (body + 8);
        }

        /** One bounded pass over the chunk headers after the 12-byte file header, within the size
            the header gives and the file's length: at most maxChunks and one more, up to a chunk
            other than the audio that runs past the end (left out), or through the audio where it
            does (nothing can follow a cut-off recording).
        */
        ChunkList listChunks (ChunkSource& source, const char* fileHeader, const Layout& layout)
        {
            const auto readSize = [&layout] (const char* p)
            { return (juce::int64) (layout.bigEndian ? bigEndian32 (p) : littleEndian32 (p)); };

            ChunkList list;
            list.chunks.reserve (8); // as many as a recorder writes
            const auto fileLength = source.getLength();
            const auto end = juce::jmin (fileLength, 8 + readSize (fileHeader + 4));
            juce::int64 rf64DataSize = -1;

            for (juce::int64 position = 12, numChunks = 0; position + 8 <= end; ++numChunks)
            {
                char header[8];

                if (numChunks > SampleFileFacts::maxChunks)
                {
                    list.fault = Fault::tooManyChunks;
                    break;
                }

                if (! source.read (position, header, 8))
                    break;

                Chunk chunk;
                std::memcpy (chunk.id.data(), header, 4);
                chunk.bodyStart = position + 8;
                chunk.size = readSize (header + 4);
                const auto isAudio = chunk.is (layout.audioId);

                if (isAudio && layout.rf64 && chunk.size == 0xffffffff)
                    chunk.size = rf64DataSize;

                const auto runsPastEnd = chunk.size < 0 || chunk.bodyStart + chunk.size > fileLength;

                if (runsPastEnd && ! isAudio)
                {
                    list.fault = Fault::chunkRunsPastEnd;
                    list.faultChunk = chunk.id;
                    break;
                }

                if (layout.rf64 && chunk.is ("ds64"))
                    rf64DataSize = readRf64DataSize (source, chunk).value_or (rf64DataSize);

                list.chunks.push_back (chunk);

                if (runsPastEnd)
                    break;

                position = chunk.bodyStart + chunk.size + (chunk.size & 1);
            }

            return list;
        }

        // False, with the fault, where a chunk is too short to hold the fields its kind must have.
        bool holdsItsFields (const Chunk& chunk, juce::int64 minimumSize, SampleFileFacts& facts)
        {
            return chunk.size >= minimumSize || setFault (facts, Fault::chunkTooShort, chunk.id);
        }

        // How much of the audio the file holds; audio that runs past the end is a cut-off recording.
        void findAudioPresent (const Chunk& chunk, juce::int64 fileLength, SampleFileFacts& facts)
        {
            if (chunk.size < 0 || chunk.bodyStart + chunk.size > fileLength)
            {
                facts.audioRunsPastEnd = true;
                facts.audioBytesPresent =
                    juce::jlimit ((juce::int64) 0, facts.audioBytes, fileLength - facts.audioStart);
                return;
            }

            facts.audioBytesPresent = facts.audioBytes;
        }

        // A smpl chunk's note and tuning, and its loop records that the count names and the chunk
        // holds, up to the first forward one.
        void readSampler (ChunkSource& source, const Chunk& chunk, SampleFileFacts& facts)
        {
            char header[36];

            if (! source.read (chunk.bodyStart, header, 36))
                return;

            SampleFileFacts::Sampler sampler;
            sampler.unityNote = littleEndian32 (header + 12);
            sampler.pitchFraction = littleEndian32 (header + 16);

            const auto numLoops = std::min ({ (juce::int64) littleEndian32 (header + 28),
                                              (chunk.size - 36) / 24,
                                              (juce::int64) SampleFileFacts::maxLoopRecords });

            for (juce::int64 i = 0; i < numLoops; ++i)
            {
                char record[24];

                if (! source.read (chunk.bodyStart + 36 + 24 * i, record, 24))
                    break;

                const SampleFileFacts::SamplerLoop loop { littleEndian32 (record + 4),
                                                          littleEndian32 (record + 8),
                                                          littleEndian32 (record + 12) };

                if (loop.type == 0)
                {
                    sampler.firstForwardLoop = loop;
                    break;
                }

                if (! sampler.firstOtherLoopType.has_value())
                    sampler.firstOtherLoopType = loop.type;
            }

            facts.sampler = sampler;
        }

        /** A WAV smpl or inst chunk, in a WAV file or kept in a FLAC file: the last of each kind
            counts. False, with the fault, where it is too short to hold its note.
        */
        bool readWavNoteChunk (ChunkSource& source, const Chunk& chunk, SampleFileFacts& facts)
        {
            if (chunk.is ("smpl"))
            {
                if (! holdsItsFields (chunk, 36, facts))
                    return false;

                readSampler (source, chunk, facts);
            }
            else if (chunk.is ("inst") || chunk.is ("INST"))
            {
                char body[7];

                if (! holdsItsFields (chunk, 7, facts))
                    return false;

                if (source.read (chunk.bodyStart, body, 7))
                    facts.wavInstrument =
                        SampleFileFacts::WavInstrument { (signed char) body[0], (signed char) body[1] };
            }

            return true;
        }

        void readWavData (const Chunk& chunk, juce::int64 fileLength, SampleFileFacts& facts)
        {
            facts.audioStart = chunk.bodyStart;
            facts.audioBytes = juce::jmax ((juce::int64) 0, chunk.size);
            findAudioPresent (chunk, fileLength, facts);
        }

        void readWavFormatChunk (ChunkSource& source, const Chunk& chunk, SampleFileFacts& facts)
        {
            char body[40] = {};

            if (source.read (chunk.bodyStart, body, (int) juce::jmin ((juce::int64) 40, chunk.size)))
                facts.format = readWavFormat (body, chunk.size);
        }

        // A chunk that stops the walk where it ends it leaves the frames uncounted; too many chunks
        // only cut the walk short. False where the frames are not to be counted.
        bool endWalk (const ChunkList& list, SampleFileFacts& facts)
        {
            // A chunk broken after the whole audio and its format leaves the audio as it is.
            if (list.fault == Fault::chunkRunsPastEnd && facts.format.has_value() && facts.audioStart >= 0
                && ! facts.audioRunsPastEnd)
            {
                setFault (facts, list.fault, list.faultChunk);
                facts.faultAfterAudio = true;
                return true;
            }

            if (list.fault == Fault::chunkRunsPastEnd)
                return setFault (facts, list.fault, list.faultChunk);

            if (list.fault == Fault::tooManyChunks)
                facts.fault = list.fault;

            return true;
        }

        // A RIFF/WAVE or RF64/WAVE file: its fmt, data, smpl and inst chunks.
        void readWaveFile (ChunkSource& source, const char* fileHeader, SampleFileFacts& facts)
        {
            facts.container = SampleFileFacts::Container::wave;
            const auto list = listChunks (source, fileHeader, { false, "data", is (fileHeader, "RF64") });

            for (auto& chunk : list.chunks)
            {
                if (chunk.is ("data"))
                    readWavData (chunk, source.getLength(), facts);
                else if (chunk.is ("fmt "))
                    readWavFormatChunk (source, chunk, facts);
                else if (! readWavNoteChunk (source, chunk, facts))
                    return;
            }

            if (endWalk (list, facts) && facts.format.has_value() && facts.format->bytesPerFrame > 0
                && facts.audioStart >= 0)
                facts.numFrames = facts.audioBytes / facts.format->bytesPerFrame;
        }

        /** What an AIFF file's chunks give beside the facts: the frames its COMM chunk declares and
            the bytes of sound its SSND chunk holds, and whether a MARK chunk was read.
        */
        struct AiffCounts
        {
            juce::int64 declaredFrames = -1, soundBytes = -1;
            bool seenMarkers = false;
        };

        void readCommonChunk (ChunkSource& source, const Chunk& chunk, AiffCounts& counts, SampleFileFacts& facts)
        {
            char body[40] = {};

            if (! source.read (chunk.bodyStart, body, (int) juce::jmin ((juce::int64) 22, chunk.size)))
                return;

            facts.format = readAiffFormat (body, chunk.size);
            counts.declaredFrames = chunk.size >= 6 ? (juce::int64) (juce::int32) bigEndian32 (body + 2) : -1;
        }

        // An offset past the chunk's end leaves it no audio, as does a chunk too short for its
        // offset and block size.
        void readSoundChunk (ChunkSource& source, const Chunk& chunk, AiffCounts& counts, SampleFileFacts& facts)
        {
            char offset[4];

            if (chunk.size >= 8 && source.read (chunk.bodyStart, offset, 4))
            {
                const auto skipped = juce::jlimit ((juce::int64) 0, chunk.size - 8, (juce::int64) bigEndian32 (offset));
                facts.audioStart = chunk.bodyStart + 8 + skipped;
                facts.audioBytes = chunk.size - 8 - skipped;
                counts.soundBytes = facts.audioBytes;
            }

            findAudioPresent (chunk, source.getLength(), facts);
        }

        // The first INST chunk; every one must hold its loops.
        bool readAiffInstrument (ChunkSource& source, const Chunk& chunk, SampleFileFacts& facts)
        {
            char body[20];

            if (! holdsItsFields (chunk, 20, facts))
                return false;

            if (! facts.aiffInstrument.has_value() && source.read (chunk.bodyStart, body, 20))
                facts.aiffInstrument = SampleFileFacts::AiffInstrument { (signed char) body[0],
                                                                         (signed char) body[1],
                                                                         bigEndian16 (body + 8),
                                                                         bigEndian16 (body + 10),
                                                                         bigEndian16 (body + 12) };

            return true;
        }

        // An AIFF marker chunk's markers: an id, a place, and a name as a Pascal string padded to
        // an even length with its count byte.
        void readMarkers (ChunkSource& source, const Chunk& chunk, int count, SampleFileFacts& facts)
        {
            auto position = chunk.bodyStart + 2;
            const auto end = chunk.bodyStart + chunk.size;

            for (int i = 0; i < count && position + 7 <= end; ++i)
            {
                char marker[7];

                if (! source.read (position, marker, 7))
                    break;

                facts.markers.push_back ({ bigEndian16 (marker), bigEndian32 (marker + 2) });
                const auto nameLength = (juce::int64) (unsigned char) marker[6];
                position += 7 + nameLength + ((nameLength & 1) == 0 ? 1 : 0);
            }
        }

        // MARK and COMT chunks count their entries, each of at least 8 bytes; a count that the
        // chunk cannot hold is a broken chunk. The first MARK chunk's markers are read.
        bool readCountedChunk (ChunkSource& source, const Chunk& chunk, AiffCounts& counts, SampleFileFacts& facts)
        {
            char count[2] = {};

            if (chunk.size < 2 || ! source.read (chunk.bodyStart, count, 2)
                || 8 * (juce::int64) bigEndian16 (count) > chunk.size - 2)
                return setFault (facts, Fault::countBeyondChunk, chunk.id);

            if (chunk.is ("MARK") && ! counts.seenMarkers)
            {
                counts.seenMarkers = true;
                readMarkers (source, chunk, bigEndian16 (count), facts);
            }

            return true;
        }

        // One chunk of an AIFF file; false, with the fault, where it is broken. A WAV smpl or inst
        // chunk in one must still be whole.
        bool readAiffChunk (ChunkSource& source, const Chunk& chunk, AiffCounts& counts, SampleFileFacts& facts)
        {
            if (chunk.is ("SSND"))
                readSoundChunk (source, chunk, counts, facts);
            else if (chunk.is ("COMM"))
                readCommonChunk (source, chunk, counts, facts);
            else if (chunk.is ("INST"))
                return readAiffInstrument (source, chunk, facts);
            else if (chunk.is ("smpl"))
                return holdsItsFields (chunk, 36, facts);
            else if (chunk.is ("inst"))
                return holdsItsFields (chunk, 20, facts);
            else if (chunk.is ("MARK") || chunk.is ("COMT"))
                return readCountedChunk (source, chunk, counts, facts);

            return true;
        }

        // A FORM/AIFF or FORM/AIFC file: its COMM, SSND, INST and MARK chunks. Its frames are no
        // more than its COMM chunk declares nor than its SSND chunk holds.
        void readAiffFile (ChunkSource& source, const char* fileHeader, SampleFileFacts& facts)
        {
            facts.container = SampleFileFacts::Container::aiff;
            const auto list = listChunks (source, fileHeader, { true, "SSND", false });
            AiffCounts counts;

            for (auto& chunk : list.chunks)
                if (! readAiffChunk (source, chunk, counts, facts))
                    return;

            if (endWalk (list, facts) && facts.format.has_value() && facts.format->bytesPerFrame > 0
                && facts.audioStart >= 0)
                facts.numFrames = juce::jlimit (
                    (juce::int64) 0, counts.soundBytes / facts.format->bytesPerFrame, counts.declaredFrames);
        }

        /** A FLAC metadata block as the stream's list of blocks gives it. */
        struct Block
        {
            int type = 0;
            juce::int64 bodyStart = 0, size = 0;
        };

        /** A FLAC stream's metadata blocks in their order, as far as the walk over them went: the
            fault that ended it, if one did, or where the first frame begins, if the last block was
            reached.
        */
        struct BlockList
        {
            std::vector<Block> blocks;
            Fault fault = Fault::none; ///< too many blocks, or a block (faultBlock) past the end
            int faultBlock = -1;
            juce::int64 framesStart = -1;
        };

        // One bounded pass over the block headers, from just after "fLaC" to the first frame: at
        // most maxChunks and one more. A stream that ends among its blocks has no audio.
        BlockList listBlocks (ChunkSource& source)
        {
            BlockList list;

            for (juce::int64 position = 4, numBlocks = 0;; ++numBlocks)
            {
                char header[4];

                if (numBlocks > SampleFileFacts::maxChunks)
                {
                    list.fault = Fault::tooManyChunks;
                    return list;
                }

                if (! source.read (position, header, 4))
                    return list;

                const Block block { header[0] & 0x7f, position + 4, (juce::int64) (bigEndian32 (header) & 0xffffff) };

                if (block.bodyStart + block.size > source.getLength())
                {
                    list.fault = Fault::blockRunsPastEnd;
                    list.faultBlock = block.type;
                    return list;
                }

                list.blocks.push_back (block);
                position = block.bodyStart + block.size;

                if ((header[0] & 0x80) != 0)
                {
                    list.framesStart = position;
                    return list;
                }
            }
        }

        bool setBlockFault (SampleFileFacts& facts, Fault kind, int blockType)
        {
            facts.fault = kind;
            facts.faultBlock = blockType;
            return false;
        }

        // STREAMINFO's format and total samples: bits from the 80th give the rate (20), the
        // channels less one (3), the bits a sample less one (5) and the total samples (36).
        bool readStreamInfo (ChunkSource& source, const Block& block, SampleFileFacts& facts)
        {
            char info[18];

            if (block.size < 34)
                return setBlockFault (facts, Fault::blockTooShort, block.type);

            if (! source.read (block.bodyStart, info, 18))
                return true;

            const auto* u = reinterpret_cast<const unsigned char*> (info);
            SampleFileFacts::Format format;
            format.sampleRate = (int) (((juce::uint32) u[10] << 12) | ((juce::uint32) u[11] << 4) | (u[12] >> 4));
            format.numChannels = ((u[12] >> 1) & 7) + 1;
            format.bitsPerSample = (((u[12] & 1) << 4) | (u[13] >> 4)) + 1;
            format.bytesPerFrame = 0;
            facts.numFrames = ((juce::int64) (u[13] & 0x0f) << 32) | (juce::int64) bigEndian32 (info + 14);

            if (format.sampleRate > 0)
                facts.format = format;

            return true;
        }

        // A WAV chunk that `flac --keep-foreign-metadata` kept in an APPLICATION block "riff": each
        // block holds the file's 12-byte header, one whole chunk with its pad byte, or the data
        // chunk's 8-byte header alone. The smpl and inst chunks are read as a WAV file's are.
        bool readRiffBlock (ChunkSource& source, juce::int64 unitStart, juce::int64 unitSize, SampleFileFacts& facts)
        {
            char header[8];

            if (unitSize < 8 || ! source.read (unitStart, header, 8) || is (header, "RIFF") || is (header, "RF64")
                || is (header, "data"))
                return true;

            Chunk chunk;
            std::memcpy (chunk.id.data(), header, 4);
            chunk.bodyStart = unitStart + 8;
            chunk.size = (juce::int64) littleEndian32 (header + 4);

            if (8 + chunk.size > unitSize)
                return setFault (facts, Fault::chunkRunsPastEnd, chunk.id);

            return readWavNoteChunk (source, chunk, facts);
        }

        bool readApplicationBlock (ChunkSource& source, const Block& block, SampleFileFacts& facts)
        {
            char id[4];

            if (block.size < 4)
                return setBlockFault (facts, Fault::blockTooShort, block.type);

            return ! source.read (block.bodyStart, id, 4) || ! is (id, "riff")
                   || readRiffBlock (source, block.bodyStart + 4, block.size - 4, facts);
        }

        // One metadata block; false, with the fault, where it is broken. The format holds only
        // where STREAMINFO is the first block, as the format asks.
        bool readBlock (ChunkSource& source, const Block& block, bool isFirst, SampleFileFacts& facts)
        {
            if (block.type == 0 && isFirst)
                return readStreamInfo (source, block, facts);

            if (block.type == 2)
                return readApplicationBlock (source, block, facts);

            return true;
        }

        // A FLAC stream: the format from STREAMINFO, and the kept WAV chunks.
        void readFlacFile (ChunkSource& source, SampleFileFacts& facts)
        {
            facts.container = SampleFileFacts::Container::flac;
            const auto list = listBlocks (source);

            for (size_t i = 0; i < list.blocks.size(); ++i)
                if (! readBlock (source, list.blocks[i], i == 0, facts))
                    return;

            if (list.fault != Fault::none)
            {
                setBlockFault (facts, list.fault, list.faultBlock);
                return;
            }

            if (list.framesStart >= 0)
            {
                facts.audioStart = list.framesStart;
                facts.audioBytes = source.getLength() - list.framesStart;
            }
        }
    } // namespace

    SampleFileFacts readSampleFileFacts (juce::InputStream& stream)
    {
        SampleFileFacts facts;
        ChunkSource source (stream);
        char header[12] = {};

        if (source.getLength() < 12 || ! source.read (0, header, 12))
            return facts;

        if (is (header, "fLaC"))
            readFlacFile (source, facts);
        else if ((is (header, "RIFF") || is (header, "RF64")) && is (header + 8, "WAVE"))
            readWaveFile (source, header, facts);
        else if (is (header, "FORM") && (is (header + 8, "AIFF") || is (header + 8, "AIFC")))
            readAiffFile (source, header, facts);

        return facts;
    }

    juce::String describeChunkId (const SampleFileFacts::ChunkId& id)
    {
        for (auto c : id)
            if (c < 0x20 || c > 0x7e)
                return "0x" + juce::String::toHexString (id.data(), 4, 0);

        return juce::String (id.data(), 4).trimEnd();
    }

    juce::String describeFlacBlock (int type)
    {
        static const char* const names[] = { "STREAMINFO",     "PADDING",  "APPLICATION", "SEEKTABLE",
                                             "VORBIS_COMMENT", "CUESHEET", "PICTURE" };

        return type >= 0 && type < (int) std::size (names) ? juce::String (names[type]) : "type " + juce::String (type);
    }
} // namespace sorvane
