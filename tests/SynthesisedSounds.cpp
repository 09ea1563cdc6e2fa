// SPDX-License-Identifier: GPL-3.0-or-later
#include "SynthesisedSounds.h"

#include "SampleFileBytes.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace SynthesisedSounds
{
    namespace
    {
        constexpr double twoPi = 6.283185307179586;

        // MIDI note 69 is 440 Hz and every 12 notes double it, so 81 gives 880 Hz; fractions land
        // between the keys.
        double toHz (double midi) { return 440.0 * std::pow (2.0, (midi - 69.0) / 12.0); }

        // A level that falls by 60 dB over the given time, or stays.
        double envelope (double time, double decaySeconds)
        {
            // At time == decaySeconds the exponent is -3, a factor of 0.001, which is 60 dB down.
            return decaySeconds > 0 ? std::pow (10.0, -3.0 * time / decaySeconds) : 1.0;
        }
    } // namespace

    std::vector<float> synthesise (const Tone& tone, std::uint32_t seed)
    {
        const auto numSamples = (size_t) (tone.seconds * sampleRate);
        std::vector<double> sound (numSamples, 0.0);
        const auto f0 = toHz (tone.midi);

        // Each partial keeps a running phase from sample to sample. Vibrato changes the frequency
        // all the time, and adding up small steps keeps the wave continuous.
        std::vector<double> phases ((size_t) tone.numPartials, 0.0);

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto time = (double) i / sampleRate;
            // 1200 cents are an octave, so a vibratoCents of 1200 would swing between half and
            // double the pitch; 0 gives a steady factor of 1.
            const auto vibrato = std::pow (2.0, tone.vibratoCents / 1200.0 * std::sin (twoPi * tone.vibratoHz * time));
            double value = 0;

            for (int k = 1; k <= tone.numPartials; ++k)
            {
                const auto frequency = k * f0 * std::sqrt (1.0 + tone.stretch * k * k) * vibrato;

                // Partials at or above half the sample rate would alias to false pitches. Stopping
                // here is enough while stretch is not negative, as higher partials then lie higher
                // still.
                if (frequency >= sampleRate / 2)
                    break;

                // Higher partials softer, and in a piano-like decay, sooner.
                const auto level = (k == 1 ? tone.fundamental : 1.0) / k * (k % 2 == 0 ? tone.evenPartials : 1.0);
                auto& phase = phases[(size_t) k - 1];
                phase += twoPi * frequency / sampleRate;
                // Partial 4 fades in half the time of partial 1. A decay of 0 is passed on as 0,
                // which envelope takes as sustaining.
                value += level * std::sin (phase)
                         * envelope (time, tone.decaySeconds > 0 ? tone.decaySeconds / std::sqrt ((double) k) : 0);
            }

            sound[i] = value;
        }

        // The largest magnitude, of either sign. The floor keeps a tone whose partials are all
        // silent from dividing by zero.
        const auto peak = std::max (
            1e-9,
            std::abs (*std::max_element (
                sound.begin(), sound.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); })));
        std::mt19937 random (seed);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);
        std::vector<float> samples (numSamples);
        const auto attackLength = (size_t) (0.015 * sampleRate);

        for (size_t i = 0; i < numSamples; ++i)
        {
            // The partials are scaled to peak at 0.5 before noise is added, so noise levels don't
            // depend on how many partials there are. The order of the random draws is part of what
            // a seed reproduces.
            auto value = 0.5 * sound[i] / peak + tone.noise * uniform (random);

            if (i < attackLength)
                value += tone.attackNoise * uniform (random) * (1.0 - (double) i / attackLength);

            samples[i] = (float) std::clamp (value, -1.0, 1.0);
        }

        return samples;
    }

    std::vector<float> noise (double seconds, double level, double decaySeconds, std::uint32_t seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<double> uniform (-1.0, 1.0);
        std::vector<float> samples ((size_t) (seconds * sampleRate));

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) (level * uniform (random) * envelope ((double) i / sampleRate, decaySeconds));

        return samples;
    }

    std::vector<float> clicks (double seconds, double perSecond)
    {
        std::vector<float> samples ((size_t) (seconds * sampleRate), 0.0f);
        // At 10 per second the spacing is 4410 samples, with the first click at 2205. The rate
        // must be positive and no higher than sampleRate, so that the spacing is at least 1.
        const auto spacing = (size_t) (sampleRate / perSecond);

        for (size_t i = spacing / 2; i < samples.size(); i += spacing)
            samples[i] = 0.9f;

        return samples;
    }

    std::string toWavFile (const std::vector<float>& samples)
    {
        std::string data;
        data.reserve (samples.size() * 2);

        for (auto sample : samples)
        {
            const auto value = (int) std::lround (std::clamp (sample, -1.0f, 1.0f) * 32767.0f);
            // The mask keeps the low 16 bits of the two's complement value: -1 becomes 65535.
            data += SampleFileBytes::littleEndian ((unsigned) (value & 0xffff), 2);
        }

        return SampleFileBytes::wavFile (
            { SampleFileBytes::wavFormatChunk(), SampleFileBytes::riffChunk ("data", data) });
    }

    std::string toFlacFile (const std::vector<float>& samples, const std::vector<std::string>& blocks)
    {
        std::vector<int> values;
        values.reserve (samples.size());

        for (auto sample : samples)
            values.push_back ((int) std::lround (std::clamp (sample, -1.0f, 1.0f) * 32767.0f));

        return SampleFileBytes::flacFile (values, 1, blocks);
    }

    double estimateFrequency (const float* samples, int numSamples, double rate)
    {
        // Negative means no crossing yet, as real positions start at 0.
        double first = -1, last = -1;
        int crossings = 0;

        for (int i = 1; i < numSamples; ++i)
        {
            if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            {
                // Straight-line interpolation: -0.25 followed by 0.75 crosses a quarter of the way
                // between them.
                const auto at = (double) (i - 1) + samples[i - 1] / (double) (samples[i - 1] - samples[i]);
                first = first < 0 ? at : first;
                last = at;
                ++crossings;
            }
        }

        // Crossings bound one period fewer than their count: 5 of them spanning 400 samples at
        // 44100 Hz give 4 * 44100 / 400 = 441 Hz.
        return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
    }
} // namespace SynthesisedSounds
