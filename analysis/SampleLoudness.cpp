// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleLoudness.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
    namespace
    {
        double toDecibels (double power) { return power > 1e-20 ? 10.0 * std::log10 (power) : -200.0; }
    } // namespace

    SampleLoudness measureLoudness (const std::vector<float>& mono, double sampleRate)
    {
        SampleLoudness loudness;

        if (mono.empty() || ! (sampleRate > 0))
            return loudness;

        const auto blockSize = std::max<size_t> (1, (size_t) (sampleRate / 100.0));
        double loudestBlock = 0, peak = 0;

        // First the loudest block and the peak, then the blocks near the loudest: the note as it
        // sounds, not its silence before or its tail.
        const auto forEachBlock = [&mono, blockSize] (auto&& take)
        {
            for (size_t start = 0; start < mono.size(); start += blockSize)
            {
                const auto end = std::min (mono.size(), start + blockSize);
                double sum = 0;

                for (auto i = start; i < end; ++i)
                    sum += (double) mono[i] * (double) mono[i];

                take (sum / (double) (end - start), start, end);
            }
        };

        forEachBlock (
            [&] (double power, size_t start, size_t end)
            {
                loudestBlock = std::max (loudestBlock, power);

                for (auto i = start; i < end; ++i)
                    peak = std::max (peak, (double) std::abs (mono[i]));
            });

        const auto threshold = loudestBlock / 1000.0; // 30 dB
        double sum = 0;
        int numBlocks = 0;

        forEachBlock (
            [&] (double power, size_t, size_t)
            {
                if (power >= threshold && power > 0)
                    sum += power, ++numBlocks;
            });

        loudness.rmsDecibels = numBlocks > 0 ? toDecibels (sum / numBlocks) : -200.0;
        loudness.peakDecibels = toDecibels (peak * peak);
        return loudness;
    }
} // namespace sorvane
