// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Decoding a sample's audio where it is listened to: the framework's WAV and AIFF readers, handed
// the audio that the file's facts locate, never the file's other chunks; and its FLAC reader,
// handed a FLAC stream's frames behind its STREAMINFO block; and the start of that audio, mixed
// to mono for listening.
#include "SampleFileFacts.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace juce
{
    class AudioFormatReader;
}

namespace sorvane
{
    /** A reader of the file's audio as its facts give it, reading through the stream, which must
        outlive it; nothing where the facts give no audio that the framework can decode. The reader
        sees a header made from the facts followed by the audio bytes, so none of the file's own
        chunks is parsed a second time, and its length is no more than the file holds. A FLAC file's
        reader sees its STREAMINFO block and its frames, and nothing where it does not give its
        length.
    */
    std::unique_ptr<juce::AudioFormatReader> openSampleAudio (const SampleFileFacts& facts, juce::InputStream& file);

    /** Up to maxFrames of the reader's audio from its start, mixed to mono, where what is not a
        number is taken as silence and what is beyond full scale is clipped. Nothing where the audio
        is not of a kind the readers convert (8, 16, 24 or 32 bits a sample, 1 to 64 channels), it
        has no frames, or a read fails. The time spent is bounded by maxFrames whatever a header
        claims: a WAV or AIFF reader from openSampleAudio gives no more frames than the file holds,
        and a FLAC one gives silence past those its stream holds.
    */
    std::optional<std::vector<float>> readMonoStart (juce::AudioFormatReader& reader, juce::int64 maxFrames);

    /** Up to maxFrames of the reader's audio from firstFrame, channel by channel, cleaned as
        readMonoStart cleans it; nothing where readMonoStart would give nothing, or firstFrame lies
        past the audio.
    */
    std::optional<std::vector<std::vector<float>>>
        readChannels (juce::AudioFormatReader& reader, juce::int64 firstFrame, juce::int64 maxFrames);
} // namespace sorvane
