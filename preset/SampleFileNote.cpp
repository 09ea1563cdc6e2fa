#include "SampleFileNote.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <string>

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

        bool isOverBudget() const noexcept { return overBudget; }

        juce::int64 getTotalLength() override { return source.getTotalLength(); }
        bool isExhausted() override { return overBudget || source.isExhausted(); }
        juce::int64 getPosition() override { return overBudget ? farBeyondAnyChunk : source.getPosition(); }
        bool setPosition (juce::int64 newPosition) override { return ! overBudget && source.setPosition (juce::jmax ((juce::int64) 0, newPosition)); }

        int read (void* destBuffer, int maxBytesToRead) override
        {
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

        juce::InputStream& source;
        juce::int64 bytesRead = 0;
        bool overBudget = false;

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

    // The framework's readers allocate a zeroed buffer of the size that a chunk's header claims
    // before reading it, and take the fields of a chunk that is too short for them from that
    // zeroed buffer. So before they see the file, its chunk headers are checked: every chunk but
    // the audio data must lie inside the file, and the chunks that carry a note must be long
    // enough to hold one. Returns why the file is refused, or nothing.
    juce::String checkChunkHeaders (juce::InputStream& stream)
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

    FileNote noteFromMetadata (const juce::StringPairArray& metadata)
    {
        FileNote result;
        result.opened = true;

        if (! metadata.containsKey ("MidiUnityNote"))
        {
            result.problem = "no note in the file (no smpl or inst chunk)";
            return result;
        }

        const auto text = metadata["MidiUnityNote"];
        const auto value = text.getLargeIntValue();

        if (value < 0 || value > 127)
            result.problem = "the note in the file, " + text + ", is outside MIDI notes 0 to 127";
        else
            result.note = (int) value;

        return result;
    }
} // namespace

FileNote readSampleFileNote (std::unique_ptr<juce::InputStream> stream)
{
    FileNote refused;
    refused.problem = "not a WAV or AIFF file that can be read";

    if (stream == nullptr)
        return refused;

    if (const auto problem = checkChunkHeaders (*stream); problem.isNotEmpty())
    {
        refused.problem = problem;
        return refused;
    }

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    for (auto* format : { static_cast<juce::AudioFormat*> (&wav), static_cast<juce::AudioFormat*> (&aiff) })
    {
        if (! stream->setPosition (0))
            break;

        // The reader is given the bounded stream and keeps it; the stream stays ours.
        auto* bounded = new BoundedInputStream (*stream);
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (bounded, true));

        if (reader == nullptr)
            continue;

        if (bounded->isOverBudget())
        {
            refused.problem = "its chunks hold more than 16 MiB before the note";
            return refused;
        }

        return noteFromMetadata (reader->metadataValues);
    }

    return refused;
}

FileNote readSampleFileNote (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
    {
        FileNote result;
        // Windows words its reasons as sentences on a line of their own.
        result.problem = "cannot be read: " + stream->getStatus().getErrorMessage().trimCharactersAtEnd (". \r\n");
        return result;
    }

    return readSampleFileNote (bufferedForChunks (std::move (stream)));
}

std::unique_ptr<juce::InputStream> bufferedForChunks (std::unique_ptr<juce::InputStream> fileStream)
{
    // The readers take the headers a few bytes at a time; one read of the file's start usually
    // holds every one of them, and a sampler chunk after a long recording takes one more.
    return std::make_unique<juce::BufferedInputStream> (fileStream.release(), 4096, true);
}
