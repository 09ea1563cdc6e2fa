// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundStart.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
    namespace
    {
        constexpr double belowPeakDecibels = -50.0, noiseFloorDecibels = -60.0;
        constexpr double minLeadSeconds = 0.005, marginSeconds = 0.001, crossingSearchSeconds = 0.01;

        float fromDecibels (double decibels) { return (float) std::pow (10.0, decibels / 20.0); }
    } // namespace

    std::optional<juce::int64> findSoundStart (const std::vector<float>& mono, double sampleRate)
    {
        if (mono.empty() || ! (sampleRate > 0))
            return {};

        float peak = 0;

        for (auto x : mono)
            peak = std::max (peak, std::abs (x));

        const auto threshold = std::max (peak * fromDecibels (belowPeakDecibels), fromDecibels (noiseFloorDecibels));

        if (peak < threshold)
            return {};

        const auto audible = (juce::int64) (
            std::find_if (mono.begin(), mono.end(), [threshold] (float x) { return std::abs (x) >= threshold; })
            - mono.begin());
        const auto minLead = (juce::int64) (sampleRate * minLeadSeconds);
        const auto margin = (juce::int64) std::ceil (sampleRate * marginSeconds);

        if (audible - margin < minLead)
            return {};

        // Back to where the wave crosses zero, the quieter frame of the two either side, so that
        // the first frame played makes no click; where none lies near, as under an offset, the
        // margin's frame.
        auto start = audible - margin;
        const auto searchEnd = std::max ((juce::int64) 1, start - (juce::int64) (sampleRate * crossingSearchSeconds));

        for (auto i = start; i >= searchEnd; --i)
        {
            const auto before = mono[(size_t) i - 1], at = mono[(size_t) i];

            if ((before <= 0.0f && at >= 0.0f) || (before >= 0.0f && at <= 0.0f))
            {
                start = std::abs (before) < std::abs (at) ? i - 1 : i;
                break;
            }
        }

        return start >= minLead ? std::optional<juce::int64> (start) : std::nullopt;
    }
} // namespace sorvane
