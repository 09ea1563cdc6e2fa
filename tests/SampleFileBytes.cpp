// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleFileBytes.h"

namespace SampleFileBytes
{
    std::string littleEndian (unsigned value, int numBytes)
    {
        std::string bytes;

        for (int i = 0; i < numBytes; ++i)
            bytes += (char) ((value >> (8 * i)) & 0xff);

        return bytes;
    }

    std::string bigEndian (unsigned value, int numBytes)
    {
        std::string bytes;

        for (int i = numBytes; --i >= 0;)
            bytes += (char) ((value >> (8 * i)) & 0xff);

        return bytes;
    }

    std::string riffChunk (const std::string& id, const std::string& body, std::optional<unsigned> claimedSize)
    {
        auto chunk = id + littleEndian (claimedSize.value_or ((unsigned) body.size()), 4) + body;
        return body.size() % 2 != 0 ? chunk + '\0' : chunk;
    }

    std::string wavFile (const std::vector<std::string>& chunks)
    {
        std::string body = "WAVE";

        for (auto& chunk : chunks)
            body += chunk;

        return "RIFF" + littleEndian ((unsigned) body.size(), 4) + body;
    }

    std::string wavFormatChunk()
    {
        return riffChunk ("fmt ",
                          littleEndian (1, 2) + littleEndian (1, 2) + littleEndian (44100, 4) + littleEndian (88200, 4)
                              + littleEndian (2, 2) + littleEndian (16, 2));
    }

    std::string wavDataChunk (unsigned numFrames) { return riffChunk ("data", std::string (2 * numFrames, '\0')); }

    std::string wavSamplerChunk (unsigned midiUnityNote)
    {
        // Manufacturer, product, sample period, unity note, pitch fraction, SMPTE format and
        // offset, number of loops, sampler data.
        return riffChunk ("smpl",
                          littleEndian (0, 4) + littleEndian (0, 4) + littleEndian (22676, 4)
                              + littleEndian (midiUnityNote, 4) + littleEndian (0, 4) + littleEndian (0, 4)
                              + littleEndian (0, 4) + littleEndian (0, 4) + littleEndian (0, 4));
    }

    std::string wavSamplerChunk (unsigned midiUnityNote, unsigned pitchFraction, const std::vector<WavLoop>& loops)
    {
        auto body = littleEndian (0, 4) + littleEndian (0, 4) + littleEndian (22676, 4)
                    + littleEndian (midiUnityNote, 4) + littleEndian (pitchFraction, 4) + littleEndian (0, 4)
                    + littleEndian (0, 4) + littleEndian ((unsigned) loops.size(), 4) + littleEndian (0, 4);

        // Cue point id, type, start, end, fraction, play count.
        for (size_t i = 0; i < loops.size(); ++i)
            body += littleEndian ((unsigned) i, 4) + littleEndian (loops[i].type, 4) + littleEndian (loops[i].start, 4)
                    + littleEndian (loops[i].end, 4) + littleEndian (0, 4) + littleEndian (0, 4);

        return riffChunk ("smpl", body);
    }

    std::string wavInstrumentChunk (unsigned char unshiftedNote, signed char fineTune)
    {
        // Unshifted note, fine tune, gain, low and high note, low and high velocity.
        return riffChunk ("inst", std::string { (char) unshiftedNote, (char) fineTune, 0, 0, 127, 1, 127 });
    }

    std::string wavWithNote (unsigned midiUnityNote)
    {
        return wavFile ({ wavFormatChunk(), wavDataChunk (3), wavSamplerChunk (midiUnityNote) });
    }

    std::string aiffChunk (const std::string& id, const std::string& body)
    {
        auto chunk = id + bigEndian ((unsigned) body.size(), 4) + body;
        return body.size() % 2 != 0 ? chunk + '\0' : chunk;
    }

    std::string aiffFile (const std::vector<std::string>& chunks)
    {
        std::string body = "AIFF";

        for (auto& chunk : chunks)
            body += chunk;

        return "FORM" + bigEndian ((unsigned) body.size(), 4) + body;
    }

    std::string aiffCommonChunk (unsigned numFrames)
    {
        // 44100 as an 80-bit extended number: exponent 16398, mantissa 0xac44 << 48.
        const std::string sampleRate { 0x40, 0x0e, (char) 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
        return aiffChunk ("COMM", bigEndian (1, 2) + bigEndian (numFrames, 4) + bigEndian (16, 2) + sampleRate);
    }

    std::string aiffSoundChunk (unsigned numFrames)
    {
        return aiffChunk ("SSND", bigEndian (0, 4) + bigEndian (0, 4) + std::string (2 * numFrames, '\0'));
    }

    std::string aiffInstrumentChunk (unsigned char baseNote)
    {
        // Base note, detune, low and high note, low and high velocity, gain, then the sustain
        // and release loops (play mode, begin and end marker) left empty.
        return aiffChunk (
            "INST", std::string { (char) baseNote, 0, 0, 127, 1, 127 } + bigEndian (0, 2) + std::string (12, '\0'));
    }

    std::string aiffInstrumentChunk (unsigned char baseNote,
                                     signed char detune,
                                     unsigned playMode,
                                     unsigned beginMarker,
                                     unsigned endMarker)
    {
        // As above, with the sustain loop filled in and the release loop left empty.
        return aiffChunk ("INST",
                          std::string { (char) baseNote, (char) detune, 0, 127, 1, 127 } + bigEndian (0, 2)
                              + bigEndian (playMode, 2) + bigEndian (beginMarker, 2) + bigEndian (endMarker, 2)
                              + std::string (6, '\0'));
    }

    std::string aiffMarkerChunk (const std::vector<AiffMarker>& markers)
    {
        auto body = bigEndian ((unsigned) markers.size(), 2);

        // Id, position, and a name of length 0 padded to an even count with its length byte.
        for (auto& marker : markers)
            body += bigEndian (marker.id, 2) + bigEndian (marker.position, 4) + std::string (2, '\0');

        return aiffChunk ("MARK", body);
    }

    std::string aiffWithNote (unsigned char baseNote)
    {
        return aiffFile ({ aiffCommonChunk (3), aiffSoundChunk (3), aiffInstrumentChunk (baseNote) });
    }
} // namespace SampleFileBytes
