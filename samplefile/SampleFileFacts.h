// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a WAV, AIFF or FLAC sample file says about itself, read in one pass over its chunks (a
// FLAC file's metadata blocks): its format, where its audio lies, and what its sampler chunks
// give. Nothing here decides anything; the mapping makes of these facts what it will.
#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace sorvane
{
    struct SampleFileFacts
    {
        enum class Container
        {
            none, ///< not a RIFF/WAVE, RF64/WAVE or FORM/AIFF or AIFC file, nor a FLAC stream
            wave,
            aiff,
            flac ///< a FLAC stream, whose WAV chunks, where kept, are in APPLICATION blocks "riff"
        };

        /** What keeps the file's chunks from being read as they claim; the first one found. */
        enum class Fault
        {
            none,
            chunkRunsPastEnd, ///< a chunk other than the audio claims more bytes than the file has
            chunkTooShort, ///< a smpl, inst or INST chunk too short to hold its note
            countBeyondChunk, ///< an AIFF MARK or COMT chunk counts more entries than it can hold
            tooManyChunks, ///< more than maxChunks chunks (or FLAC metadata blocks)
            blockRunsPastEnd, ///< a FLAC metadata block claims more bytes than the file has
            blockTooShort ///< a FLAC STREAMINFO or APPLICATION block too short for its fields
        };

        static constexpr int maxChunks = 65536;
        static constexpr int maxLoopRecords = 65536; ///< smpl loop records looked at, at most

        using ChunkId = std::array<char, 4>;

        /** The audio's format, where the framework's readers can decode it. */
        struct Format
        {
            int numChannels = 0;
            int sampleRate = 0;
            int bitsPerSample = 0;
            int bytesPerFrame = 0; ///< may be 0 for an AIFF file of fewer than 8 bits a frame; 0 for FLAC
            bool floatingPoint = false;
            bool littleEndian = true;
        };

        /** A loop record of a WAV smpl chunk: its type (0 forward, 1 forward/backward, 2 backward)
            and its first and last frames.
        */
        struct SamplerLoop
        {
            juce::uint32 type = 0, start = 0, end = 0;
        };

        /** A WAV smpl chunk (or one kept in a FLAC file): the last one, where a file holds several. */
        struct Sampler
        {
            juce::uint32 unityNote = 0;
            juce::uint32 pitchFraction = 0; ///< how far above the note it sounds, in 2^-32 semitones
            std::optional<SamplerLoop> firstForwardLoop;
            std::optional<juce::uint32> firstOtherLoopType; ///< the type of the first other loop before it
        };

        /** A WAV inst chunk (or one kept in a FLAC file): the last one. */
        struct WavInstrument
        {
            int unshiftedNote = 0; ///< signed, as the chunk's byte holds it
            int fineTuneCents = 0;
        };

        /** An AIFF INST chunk: the first one. */
        struct AiffInstrument
        {
            int baseNote = 0; ///< signed, as the chunk's byte holds it
            int detuneCents = 0;
            int sustainPlayMode = 0; ///< 0 none, 1 forward, 2 forward/backward
            int sustainBeginMarker = 0, sustainEndMarker = 0;
        };

        /** An AIFF marker, of the first MARK chunk: a place between frames. */
        struct Marker
        {
            int id = 0;
            juce::uint32 position = 0;
        };

        Container container = Container::none;
        Fault fault = Fault::none;
        ChunkId faultChunk {}; ///< the chunk a fault concerns
        bool faultAfterAudio = false; ///< the fault lies after the whole audio and its format, which stand
        int faultBlock = -1; ///< the type of the FLAC metadata block a fault concerns

        std::optional<Format> format;
        juce::int64 audioStart = -1; ///< the offset of the first byte of audio (FLAC: its first frame), or -1 for none
        juce::int64 audioBytes = 0; ///< the bytes of audio the file declares (FLAC: those after the metadata)
        bool audioRunsPastEnd = false; ///< the declared audio does not fit in the file, and nothing after it was read
        juce::int64 audioBytesPresent =
            0; ///< the bytes of audio the file holds: audioBytes, or fewer where it runs past the end
        /** The declared frames (an AIFF file: no more than its sound chunk holds; FLAC: STREAMINFO's). */
        juce::int64 numFrames = 0;

        std::optional<Sampler> sampler;
        std::optional<WavInstrument> wavInstrument;
        std::optional<AiffInstrument> aiffInstrument;
        std::vector<Marker> markers;
    };

    /** Reads the facts from the stream, which is left wherever the reading ended. Only the chunk
        headers and the bodies of the chunks named above are read, each within its chunk (in a
        FLAC file: the metadata blocks' headers, STREAMINFO, and the chunks of the APPLICATION
        blocks "riff", each within its block), so the time taken does not grow with the audio;
        what lies past the end of the file is never taken for a chunk.
    */
    SampleFileFacts readSampleFileFacts (juce::InputStream& stream);

    /** A chunk's id as a message can show it: its characters where they are printable ASCII,
        less trailing spaces, otherwise its bytes in hexadecimal.
    */
    juce::String describeChunkId (const SampleFileFacts::ChunkId& id);

    /** A FLAC metadata block's type as a message can show it: its name in the FLAC format
        ("STREAMINFO", "APPLICATION"...), or "type" and its number for one the format does not name.
    */
    juce::String describeFlacBlock (int type);
} // namespace sorvane
