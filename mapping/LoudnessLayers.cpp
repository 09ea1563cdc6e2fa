// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoudnessLayers.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
    LoudnessSet judgeLoudness (const std::vector<double>& decibels)
    {
        const auto count = decibels.size();

        if (count < 2)
            return LoudnessSet::takes;

        int concordant = 0, discordant = 0;

        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
            {
                if (decibels[j] > decibels[i])
                    ++concordant;
                else if (decibels[j] < decibels[i])
                    ++discordant;
            }

        const auto pairs = (double) (count * (count - 1) / 2);
        const auto tau = (concordant - discordant) / pairs;
        const auto [softest, loudest] = std::minmax_element (decibels.begin(), decibels.end());

        if (*loudest - *softest < minLayerRiseDecibels || std::abs (tau) < minLayerOrder)
            return LoudnessSet::takes;

        return tau > 0 ? LoudnessSet::layersRising : LoudnessSet::layersFalling;
    }

    std::vector<std::pair<int, int>> placeVelocitiesByLoudness (const std::vector<double>& decibels)
    {
        const auto numLayers = (int) decibels.size();
        std::vector<std::pair<int, int>> ranges;

        if (numLayers == 0)
            return ranges;

        const auto loudest = *std::max_element (decibels.begin(), decibels.end());
        std::vector<double> at;

        for (auto level : decibels)
            at.push_back (127.0 * std::pow (10.0, std::min (0.0, level - loudest) / 40.0));

        int lo = 1;

        for (int i = 0; i < numLayers; ++i)
        {
            // Each layer leaves a velocity for each one above it.
            const auto room = 127 - (numLayers - 1 - i);
            auto hi = i + 1 == numLayers ? 127 : (int) std::floor ((at[(size_t) i] + at[(size_t) i + 1]) / 2.0);
            hi = std::clamp (hi, lo, room);
            ranges.push_back ({ lo, hi });
            lo = hi + 1;
        }

        return ranges;
    }

    std::optional<LoudnessSet> layerByLoudness (const std::vector<PlacedSample*>& inOrder,
                                                std::vector<Diagnostic>& notices,
                                                bool byNameOrder,
                                                bool velocitiesByLoudness)
    {
        std::vector<std::vector<PlacedSample*>> each;

        for (auto* sample : inOrder)
            each.push_back ({ sample });

        return layerPairsByLoudness (each, notices, byNameOrder, velocitiesByLoudness);
    }

    std::optional<LoudnessSet> layerPairsByLoudness (const std::vector<std::vector<PlacedSample*>>& inOrder,
                                                     std::vector<Diagnostic>& notices,
                                                     bool byNameOrder,
                                                     bool velocitiesByLoudness)
    {
        std::vector<double> levels;

        for (auto& halves : inOrder)
        {
            double sum = 0;

            for (auto* sample : halves)
            {
                if (! sample->loudnessDecibels.has_value())
                    return {};

                sum += *sample->loudnessDecibels;
            }

            levels.push_back (sum / (double) halves.size());
        }

        const auto judged = judgeLoudness (levels);
        const auto layers = judged != LoudnessSet::takes;
        const auto& first = *inOrder.front().front();
        Diagnostic said;
        said.kind = Diagnostic::Kind::loudnessDecides;
        said.severity = Diagnostic::Severity::detail;
        said.fileName = first.fileName;
        said.place.note = first.rootNote;
        said.number = layers ? 1 : 0;
        said.otherNumber = (byNameOrder ? 1 : 0) + (layers && velocitiesByLoudness ? 2 : 0);

        for (size_t i = 0; i < inOrder.size(); ++i)
        {
            said.causes.push_back (aboutFile (Diagnostic {}, inOrder[i].front()->fileName));
            said.causes.back().number = (juce::int64) std::lround (levels[i] * 10.0);

            if (inOrder[i].size() > 1)
                said.causes.back().otherFile = inOrder[i].back()->fileName;
        }

        notices.push_back (std::move (said));

        if (! layers)
            return judged;

        const auto numLayers = (int) inOrder.size();

        for (int i = 0; i < numLayers; ++i)
            for (auto* sample : inOrder[(size_t) i])
            {
                const auto rank = judged == LoudnessSet::layersRising ? i + 1 : numLayers - i;
                sample->layer = { VelocityLayer::Kind::number,
                                  rank,
                                  sample->take.has_value() ? sample->take->token : juce::String() };
                sample->take.reset();
            }

        return judged;
    }
} // namespace sorvane
