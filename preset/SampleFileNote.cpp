#include "SampleFileNote.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
    constexpr juce::int64 maxBytesRead = 16 * 1024 * 1024;

    /** Hands the framework's readers a file while keeping their work bounded: they read chunk
        headers and chunk contents only, but a hostile chunk can ask them to read to the end of a
        huge file, so reading stops after a budget, and from then on the stream says it is
        exhausted and far past any chunk's end, which ends every loop the readers run.
    */
    class BoundedInputStream final : public juce::InputStream
    {
    public:
        explicit BoundedInputStream (juce::InputStream& s)
            : source (s) {}

        explicit BoundedInputStream (std::unique_ptr<juce::InputStream> s)
            : owned (std::move (s)), source (*owned) {}

        bool isOverBudget() const noexcept { return overBudget; }

        /** A new budget, for another reader trying the same file from its start. */
        void startAgain() noexcept
        {
            bytesRead = 0;
            overBudget = false;
        }

        /** From here on the audio is read, a window of it that the caller bounds: the bytes go
            through as they are, with no budget.
        */
        void startReadingAudio() noexcept { readingAudio = true; }

        juce::int64 getTotalLength() override { return source.getTotalLength(); }
        bool isExhausted() override { return overBudget || source.isExhausted(); }
        juce::int64 getPosition() override { return overBudget ? farBeyondAnyChunk : source.getPosition(); }
        bool setPosition (juce::int64 newPosition) override { return ! overBudget && source.setPosition (juce::jmax ((juce::int64) 0, newPosition)); }

        int read (void* destBuffer, int maxBytesToRead) override
        {
            if (readingAudio)
                return source.read (destBuffer, maxBytesToRead);

            if (overBudget || maxBytesToRead <= 0)
                return 0;

            if (maxBytesToRead > maxBytesRead - bytesRead)
            {
                overBudget = true;
                return 0;
            }

            const auto numRead = source.read (destBuffer, maxBytesToRead);
            bytesRead += juce::jmax (0, numRead);

            if (numRead == 4)
                hideUnsafeChunk (static_cast<char*> (destBuffer));

            return numRead;
        }

    private:
        static constexpr juce::int64 farBeyondAnyChunk = (juce::int64) 1 << 40;

        // The readers take a chunk's id as one read of four bytes. A few chunks that hold no
        // note are read by code of the framework's that trusts their contents: an AIFF "cate"
        // chunk is scanned without a bound on its end, and the XML of "axml" and "iXML" chunks
        // is parsed by recursion as deep as its nesting. Those ids are shown to the readers as
        // "JUNK", a chunk that every reader skips.
        static void hideUnsafeChunk (char* id) noexcept
        {
            for (auto* unsafe : { "cate", "axml", "iXML" })
                if (std::memcmp (id, unsafe, 4) == 0)
                    std::memcpy (id, "JUNK", 4);
        }

        std::unique_ptr<juce::InputStream> owned;
        juce::InputStream& source;
        juce::int64 bytesRead = 0;
        bool overBudget = false, readingAudio = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoundedInputStream)
    };

    // A chunk's id as a message can show it: its four characters where they are printable ASCII,
    // otherwise its bytes in hexadecimal, so that no control character or broken UTF-8 from the
    // file reaches the terminal.
    juce::String describeChunkId (const char* id)
    {
        for (int i = 0; i < 4; ++i)
            if (id[i] < 0x20 || id[i] > 0x7e)
                return "0x" + juce::String::toHexString (id, 4, 0);

        return juce::String (id, 4).trimEnd();
    }

    bool readBytesAt (juce::InputStream& stream, juce::int64 position, void* dest, int numBytes)
    {
        return stream.setPosition (position) && stream.read (dest, numBytes) == numBytes;
    }

    /** The roots that a WAV file's smpl and inst chunks give, each read on its own: the
        framework's reader keeps only the later one.
    */
    struct ChunkRoots
    {
        std::optional<juce::int64> sampler;
        std::optional<int> instrument;
    };

    // The framework's readers allocate a zeroed buffer of the size that a chunk's header claims
    // before reading it, and take the fields of a chunk that is too short for them from that
    // zeroed buffer. So before they see the file, its chunk headers are checked: every chunk but
    // the audio data must lie inside the file, and the chunks that carry a note must be long
    // enough to hold one. Returns why the file is refused, or nothing; notes down the roots a
    // WAV file's chunks give on the way.
    juce::String checkChunkHeaders (juce::InputStream& stream, ChunkRoots& roots)
    {
        const auto fileLength = stream.getTotalLength();
        char header[12] = {};

        if (fileLength < 12 || ! readBytesAt (stream, 0, header, 12))
            return {};

        const auto id = [] (const char* p)
        { return std::string (p, 4); };
        const auto formId = id (header), formType = id (header + 8);
        const bool isWave = (formId == "RIFF" || formId == "RF64") && formType == "WAVE";
        const bool isAiff = formId == "FORM" && (formType == "AIFF" || formType == "AIFC");

        if (! isWave && ! isAiff)
            return {}; // the readers refuse it themselves

        const auto readSize = [isAiff] (const char* p)
        {
            const auto* bytes = reinterpret_cast<const juce::uint8*> (p);
            return (juce::int64) (isAiff ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes));
        };

        const auto end = juce::jmin (fileLength, 8 + readSize (header + 4));
        juce::int64 rf64DataSize = -1;

        for (juce::int64 position = 12, numChunks = 0; position + 8 <= end; ++numChunks)
        {
            char chunkHeader[8];

            if (numChunks > 65536)
                return "more than 65536 chunks";

            if (! readBytesAt (stream, position, chunkHeader, 8))
                break;

            const auto chunkId = id (chunkHeader);
            auto size = readSize (chunkHeader + 4);

            if (chunkId == "ds64" && formId == "RF64" && size >= 28)
            {
                char dataSize[8];

                if (readBytesAt (stream, position + 16, dataSize, 8))
                    rf64DataSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (dataSize);
            }

            if (chunkId == (isAiff ? "SSND" : "data"))
            {
                if (formId == "RF64" && size == 0xffffffff)
                    size = rf64DataSize;

                // Audio that runs past the end is a cut-off recording; nothing can follow it.
                if (size < 0 || position + 8 + size > fileLength)
                    break;
            }
            else if (position + 8 + size > fileLength)
            {
                return "its " + describeChunkId (chunkHeader) + " chunk runs past the end of the file";
            }

            const auto minimumSize = chunkId == "smpl" ? 36 : (chunkId == "inst" || chunkId == "INST") ? (isAiff ? 20 : 7)
                                                                                                       : 0;

            if (size < minimumSize)
                return "its " + describeChunkId (chunkHeader) + " chunk is too short to hold a note";

            if (isWave && chunkId == "smpl")
            {
                unsigned char unityNote[4];

                if (readBytesAt (stream, position + 8 + 12, unityNote, 4))
                    roots.sampler = (juce::int64) juce::ByteOrder::littleEndianInt (unityNote);
            }
            else if (isWave && (chunkId == "inst" || chunkId == "INST"))
            {
                signed char unshiftedNote;

                if (readBytesAt (stream, position + 8, &unshiftedNote, 1))
                    roots.instrument = unshiftedNote;
            }

            // The AIFF reader loops over as many markers or comments as the count at the start
            // of these chunks says, up to 65535, whatever the chunk holds; each takes at least 8
            // bytes, so a count that the chunk cannot hold is refused before it costs that loop.
            if (isAiff && (chunkId == "MARK" || chunkId == "COMT"))
            {
                unsigned char count[2] = {};

                if (size < 2 || ! readBytesAt (stream, position + 8, count, 2) || 8 * (juce::int64) juce::ByteOrder::bigEndianShort (count) > size - 2)
                    return "its " + describeChunkId (chunkHeader) + " chunk counts more entries than it holds";
            }

            position += 8 + size + (size & 1);
        }

        return {};
    }

    // Half a cent away from zero, in integers: a magnitude of 100 * fraction / 2^32 cents.
    int centsFromPitchFraction (juce::int64 fraction)
    {
        return -(int) ((100 * fraction + ((juce::int64) 1 << 31)) >> 32);
    }

    /** The metadata that the framework's readers hand over, sorted once for lookups: a file's
        chunks can give millions of entries, which a StringPairArray would search one by one for
        each key.
    */
    class Metadata
    {
    public:
        explicit Metadata (const juce::StringPairArray& values)
        {
            const auto& keys = values.getAllKeys();
            const auto& texts = values.getAllValues();
            entries.reserve ((size_t) keys.size());

            for (int i = 0; i < keys.size(); ++i)
                entries.push_back ({ &keys.getReference (i), &texts.getReference (i) });

            // A usual file gives a dozen entries, which are quicker to look through than to sort.
            sorted = entries.size() > 64;

            if (sorted)
                std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
                           { return *a.key < *b.key; });
        }

        std::optional<juce::int64> getNumber (const juce::String& key) const
        {
            if (const auto* text = find (key))
                return text->getLargeIntValue();

            return {};
        }

        juce::String getText (const juce::String& key) const
        {
            const auto* text = find (key);
            return text != nullptr ? *text : juce::String();
        }

    private:
        struct Entry
        {
            const juce::String* key;
            const juce::String* text;
        };

        const juce::String* find (const juce::String& key) const
        {
            if (! sorted)
            {
                for (auto& entry : entries)
                    if (*entry.key == key)
                        return entry.text;

                return nullptr;
            }

            const auto found = std::lower_bound (entries.begin(), entries.end(), key, [] (const Entry& entry, const juce::String& k)
                                                 { return *entry.key < k; });
            return found != entries.end() && *found->key == key ? found->text : nullptr;
        }

        std::vector<Entry> entries;
        bool sorted = false;
    };

    juce::String checkLoop (const SampleLoop& loop, juce::int64 numFrames)
    {
        if (loop.start >= loop.end)
            return "its loop starts at frame " + juce::String (loop.start) + " and ends at frame " + juce::String (loop.end) + ", not after it";

        if (loop.end >= numFrames)
            return "its loop ends at frame " + juce::String (loop.end) + ", past the end of its audio (" + juce::String (numFrames) + " frames)";

        return {};
    }

    const char* describeWavLoopType (juce::int64 type)
    {
        return type == 1 ? "a forward/backward loop" : type == 2 ? "a backward loop"
                                                                 : "a loop of a kind of its own";
    }

    // A WAV file's first forward loop from its smpl chunk, whose loop records count the end
    // frame in.
    void takeWavLoop (const Metadata& metadata, juce::int64 numFrames, FileNote& result)
    {
        std::optional<juce::int64> firstOtherType;

        for (int i = 0;; ++i)
        {
            const auto prefix = "Loop" + juce::String (i);
            const auto type = metadata.getNumber (prefix + "Type");
            const auto start = metadata.getNumber (prefix + "Start"), end = metadata.getNumber (prefix + "End");

            if (! type.has_value() || ! start.has_value() || ! end.has_value())
                break;

            if (*type != 0)
            {
                if (! firstOtherType.has_value())
                    firstOtherType = type;

                continue;
            }

            const SampleLoop loop { *start, *end };

            if (const auto problem = checkLoop (loop, numFrames); problem.isNotEmpty())
                result.loopProblem = problem;
            else
                result.loop = loop;

            return;
        }

        if (firstOtherType.has_value())
            result.loopLeftOut = "its loop is " + juce::String (describeWavLoopType (*firstOtherType)) + ", left out: only forward loops are kept";
    }

    // An AIFF file's sustain loop from its INST chunk: its begin and end markers sit between
    // frames, so the last frame it plays is the one before the end marker.
    void takeAiffLoop (const Metadata& metadata, juce::int64 numFrames, FileNote& result)
    {
        const auto playMode = metadata.getNumber ("Loop0Type").value_or (0);

        if (playMode == 0)
            return;

        if (playMode != 1)
        {
            result.loopLeftOut = juce::String ("its sustain loop is ") + (playMode == 2 ? "a forward/backward loop" : "a loop of a kind of its own") + ", left out: only forward loops are kept";
            return;
        }

        const auto findMarker = [&metadata] (juce::int64 id) -> std::optional<juce::int64>
        {
            for (int i = 0;; ++i)
            {
                const auto prefix = "Cue" + juce::String (i);
                const auto identifier = metadata.getNumber (prefix + "Identifier");

                if (! identifier.has_value())
                    return {};

                if (*identifier == id)
                    return metadata.getNumber (prefix + "Offset");
            }
        };

        const auto beginId = metadata.getNumber ("Loop0StartIdentifier").value_or (0);
        const auto endId = metadata.getNumber ("Loop0EndIdentifier").value_or (0);
        const auto begin = findMarker (beginId), end = findMarker (endId);

        if (! begin.has_value() || ! end.has_value())
        {
            result.loopProblem = "its sustain loop names marker " + juce::String (begin.has_value() ? endId : beginId) + ", which is not in the file";
            return;
        }

        const SampleLoop loop { *begin, *end - 1 };

        if (const auto problem = checkLoop (loop, numFrames); problem.isNotEmpty())
            result.loopProblem = problem;
        else
            result.loop = loop;
    }

    FileNote readChunks (const juce::AudioFormatReader& reader, bool isAiff, const ChunkRoots& roots)
    {
        const Metadata metadata (reader.metadataValues);
        FileNote result;
        result.opened = true;
        result.numFrames = reader.lengthInSamples;

        if (isAiff)
            takeAiffLoop (metadata, reader.lengthInSamples, result);
        else
            takeWavLoop (metadata, reader.lengthInSamples, result);

        if (roots.sampler.has_value() && roots.instrument.has_value() && *roots.sampler != *roots.instrument)
        {
            result.disagreeingRoots = FileNote::DisagreeingRoots { *roots.sampler, *roots.instrument };
            return result;
        }

        const auto note = metadata.getNumber ("MidiUnityNote");

        if (! note.has_value())
        {
            result.problem = "no note in the file (no smpl or inst chunk)";
            return result;
        }

        if (*note < 0 || *note > 127)
        {
            result.problem = "the note in the file, " + metadata.getText ("MidiUnityNote") + ", is outside MIDI notes 0 to 127";
            return result;
        }

        result.note = (int) *note;

        // A WAV smpl chunk says how far above its note the sample sounds; the inst chunks of
        // either format carry the correction itself.
        if (const auto fraction = metadata.getNumber ("MidiPitchFraction"); fraction.has_value() && ! isAiff)
            result.tuningCents = centsFromPitchFraction (*fraction);
        else
            result.tuningCents = (int) metadata.getNumber ("Detune").value_or (0);

        return result;
    }
} // namespace

namespace
{
    /** The framework's reader of a file whose chunks passed the checks, over a bounded stream. */
    struct CheckedReader
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        BoundedInputStream* stream = nullptr; ///< the reader's own
        bool isAiff = false;
        ChunkRoots roots;
        juce::String problem; ///< why there is no reader
    };

    CheckedReader createReader (std::unique_ptr<juce::InputStream> stream)
    {
        CheckedReader result;
        result.problem = "not a WAV or AIFF file that can be read";

        if (stream == nullptr)
            return result;

        if (const auto problem = checkChunkHeaders (*stream, result.roots); problem.isNotEmpty())
        {
            result.problem = problem;
            return result;
        }

        // The formats hold nothing but their names and rates, and making them costs more than
        // reading a small file's chunks.
        static juce::WavAudioFormat wav;
        static juce::AiffAudioFormat aiff;

        // Each reader tried is lent the bounded stream; the one that opens the file keeps it.
        auto bounded = std::make_unique<BoundedInputStream> (std::move (stream));

        for (auto* format : { static_cast<juce::AudioFormat*> (&wav), static_cast<juce::AudioFormat*> (&aiff) })
        {
            bounded->startAgain();

            if (! bounded->setPosition (0))
                break;

            std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (bounded.get(), false));

            if (reader == nullptr)
                continue;

            result.stream = bounded.release();

            if (result.stream->isOverBudget())
            {
                result.problem = "its chunks hold more than 16 MiB before the note";
                return result;
            }

            result.reader = std::move (reader);
            result.isAiff = format == &aiff;
            result.problem = {};
            return result;
        }

        return result;
    }
} // namespace

FileNote readSampleFileNote (std::unique_ptr<juce::InputStream> stream)
{
    return readSampleFileNote (std::move (stream), {});
}

FileNote readSampleFileNote (const juce::File& file)
{
    return readSampleFileNote (file, {});
}

FileNote readSampleFileNote (std::unique_ptr<juce::InputStream> stream, const AudioListener& listen)
{
    const auto checked = createReader (std::move (stream));

    if (checked.reader == nullptr)
    {
        FileNote refused;
        refused.problem = checked.problem;
        return refused;
    }

    auto note = readChunks (*checked.reader, checked.isAiff, checked.roots);

    if (listen)
    {
        checked.stream->startReadingAudio();
        listen (*checked.reader);
    }

    return note;
}

std::unique_ptr<juce::AudioFormatReader> createCheckedReader (std::unique_ptr<juce::InputStream> stream, juce::String& problem)
{
    auto checked = createReader (std::move (stream));
    problem = checked.problem;

    if (checked.reader == nullptr)
        return {};

    checked.stream->startReadingAudio();
    return std::move (checked.reader);
}

FileNote readSampleFileNote (const juce::File& file, const AudioListener& listen)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
    {
        FileNote result;
        // Windows words its reasons as sentences on a line of their own.
        result.problem = "cannot be read: " + stream->getStatus().getErrorMessage().trimCharactersAtEnd (". \r\n");
        return result;
    }

    return readSampleFileNote (bufferedForChunks (std::move (stream)), listen);
}

std::unique_ptr<juce::InputStream> bufferedForChunks (std::unique_ptr<juce::InputStream> fileStream)
{
    // The readers take the headers a few bytes at a time; one read of the file's start usually
    // holds every one of them, and a sampler chunk after a long recording takes one more.
    return std::make_unique<juce::BufferedInputStream> (fileStream.release(), 4096, true);
}
