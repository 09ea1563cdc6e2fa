#include "PitchDetection.h"

#include "preset/SampleFileNote.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr double attackSearchSeconds = 0.5, afterAttackSeconds = 0.03, windowSeconds = 2.0;
    constexpr double minSoundSeconds = 0.1, silenceDecibels = -50.0, minPitchedShare = 0.5;
    constexpr double bufferSeconds = 0.08;

    // aubio's objects, released however the detection ends.
    struct PitchObject
    {
        explicit PitchObject (aubio_pitch_t* p)
            : pitch (p) {}
        ~PitchObject()
        {
            if (pitch != nullptr)
                del_aubio_pitch (pitch);
        }

        aubio_pitch_t* pitch;

        JUCE_DECLARE_NON_COPYABLE (PitchObject)
    };

    struct Vector
    {
        explicit Vector (uint_t length)
            : vector (new_fvec (length)) {}
        ~Vector()
        {
            if (vector != nullptr)
                del_fvec (vector);
        }

        fvec_t* vector;

        JUCE_DECLARE_NON_COPYABLE (Vector)
    };

    // The analysis buffer holds some 80 ms, enough for three periods of the lowest piano note.
    uint_t getBufferSize (double sampleRate)
    {
        uint_t size = 1024;

        while ((double) size < sampleRate * bufferSeconds)
            size *= 2;

        return size;
    }

    double getDecibels (const float* samples, int numSamples)
    {
        double sum = 0;

        for (int i = 0; i < numSamples; ++i)
            sum += (double) samples[i] * samples[i];

        return numSamples > 0 && sum > 0 ? 10.0 * std::log10 (sum / numSamples) : -1000.0;
    }

    // Where the steady part starts: a little after the attack, the first 10 ms of the first half
    // second that come within 3 dB of its loudest.
    int findSteadyStart (const std::vector<float>& mono, double sampleRate)
    {
        const auto block = juce::jmax (1, (int) (sampleRate * 0.01));
        const auto searchEnd = juce::jmin ((int) mono.size(), (int) (sampleRate * attackSearchSeconds));
        std::vector<float> peaks;

        for (int start = 0; start < searchEnd; start += block)
        {
            float peak = 0;

            for (int i = start; i < juce::jmin (start + block, (int) mono.size()); ++i)
                peak = juce::jmax (peak, std::abs (mono[(size_t) i]));

            peaks.push_back (peak);
        }

        const auto loudest = peaks.empty() ? 0.0f : *std::max_element (peaks.begin(), peaks.end());
        const auto attack = std::find_if (peaks.begin(), peaks.end(), [loudest] (float peak)
                                          { return peak >= loudest * 0.7f; });
        return (int) (attack - peaks.begin() + 1) * block + (int) (sampleRate * afterAttackSeconds);
    }
} // namespace

std::optional<SamplePitch> detectPitch (const float* samples, int numSamples, double sampleRate, const PitchDetectionSettings& settings)
{
    if (samples == nullptr || numSamples <= 0 || ! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
        return {};

    const auto bufferSize = getBufferSize (sampleRate);
    const auto hopSize = bufferSize / 8;
    PitchObject pitch (new_aubio_pitch (settings.method, bufferSize, hopSize, (uint_t) sampleRate));

    if (pitch.pitch == nullptr)
        return {};

    aubio_pitch_set_unit (pitch.pitch, "midi");
    aubio_pitch_set_silence (pitch.pitch, (smpl_t) silenceDecibels);

    Vector in (hopSize), out (1);

    if (in.vector == nullptr || out.vector == nullptr)
        return {};

    std::vector<double> pitched;
    int numSounding = 0;

    for (int start = 0; start + (int) hopSize <= numSamples; start += (int) hopSize)
    {
        for (uint_t i = 0; i < hopSize; ++i)
            in.vector->data[i] = samples[start + (int) i];

        aubio_pitch_do (pitch.pitch, in.vector, out.vector);

        // The detector looks a whole buffer back; its first frames have not heard enough.
        if (start + (int) hopSize < (int) bufferSize)
            continue;

        if (getDecibels (samples + start, (int) hopSize) < silenceDecibels)
            continue;

        ++numSounding;
        const auto midi = (double) out.vector->data[0];

        if (midi > 0 && std::isfinite (midi) && aubio_pitch_get_confidence (pitch.pitch) >= settings.minConfidence)
            pitched.push_back (midi);
    }

    // Less than a tenth of a second of pitched sound, or mostly unpitched sound, is no pitch.
    if ((double) pitched.size() * hopSize < minSoundSeconds * sampleRate || (double) pitched.size() < minPitchedShare * numSounding)
        return {};

    auto sorted = pitched;
    std::nth_element (sorted.begin(), sorted.begin() + (std::ptrdiff_t) (sorted.size() / 2), sorted.end());
    const auto median = sorted[sorted.size() / 2];

    double sum = 0;
    int numAgreeing = 0;

    for (auto midi : pitched)
    {
        if (std::abs (midi - median) <= 0.5)
        {
            sum += midi;
            ++numAgreeing;
        }
    }

    if ((double) numAgreeing < settings.minAgreement * (double) pitched.size())
        return {};

    const auto mean = sum / numAgreeing;
    const auto note = (int) std::floor (mean + 0.5);

    if (note < 0 || note > 127)
        return {};

    return SamplePitch { note, (mean - note) * 100.0 };
}

std::optional<SamplePitch> detectSamplePitch (std::unique_ptr<juce::InputStream> stream, const PitchDetectionSettings& settings)
{
    if (stream == nullptr)
        return {};

    const auto totalLength = stream->getTotalLength();
    juce::String problem;
    const auto reader = createCheckedReader (std::move (stream), problem);

    // Only the sample sizes that the readers convert, and no more channels than a recording has:
    // the AIFF reader takes any size its header gives, and with frames larger than its buffer it
    // reads on forever without moving.
    const auto bits = reader == nullptr ? 0u : reader->bitsPerSample;

    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 64 || reader->lengthInSamples <= 0
        || (bits != 8 && bits != 16 && bits != 24 && bits != 32) || ! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
        return {};

    // Only the start is read, whatever the file's length: the attack and the window after it,
    // and no more frames than the file's bytes can hold, whatever its header claims.
    const auto sampleRate = reader->sampleRate;
    const auto numChannels = (int) reader->numChannels;
    const auto maxFrames = (juce::int64) (sampleRate * (attackSearchSeconds + afterAttackSeconds + windowSeconds + 0.02)) + getBufferSize (sampleRate);
    const auto bytesPerFrame = juce::jmax (1, numChannels * (int) reader->bitsPerSample / 8);
    const auto numFrames = (int) std::min ({ reader->lengthInSamples, maxFrames, totalLength / bytesPerFrame + 1 });

    // Mixed to mono a block at a time; what is not a number, or beyond full scale, is taken as
    // silence or clipped.
    constexpr int blockSize = 4096;
    juce::AudioBuffer<float> block (numChannels, blockSize);
    std::vector<float> mono ((size_t) juce::jmax (0, numFrames), 0.0f);

    for (int blockStart = 0; blockStart < numFrames; blockStart += blockSize)
    {
        const auto numInBlock = juce::jmin (blockSize, numFrames - blockStart);
        block.clear();

        if (! reader->read (block.getArrayOfWritePointers(), numChannels, blockStart, numInBlock))
            return {};

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* data = block.getReadPointer (channel);

            for (int i = 0; i < numInBlock; ++i)
                mono[(size_t) (blockStart + i)] += std::isfinite (data[i]) ? juce::jlimit (-1.0f, 1.0f, data[i]) / (float) numChannels : 0.0f;
        }
    }

    const auto start = juce::jmin (findSteadyStart (mono, sampleRate), numFrames);
    const auto length = juce::jmin (numFrames - start, (int) (sampleRate * windowSeconds));
    return detectPitch (mono.data() + start, length, sampleRate, settings);
}

std::optional<SamplePitch> detectSamplePitch (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        return {};

    return detectSamplePitch (bufferedForChunks (std::move (stream)));
}
