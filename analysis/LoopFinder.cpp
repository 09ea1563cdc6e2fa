// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopFinder.h"

#include "PitchDetection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sorvane
{
    namespace
    {
        constexpr double blockSeconds = 0.01, settleDecibels = 1.0, holdDecibels = 1.0, fallDecibels = 6.0;
        constexpr double silenceDecibels = -60.0, decayedDecibels = 30.0, minLoopSeconds = 0.25;
        constexpr double minLoopPeriods = 10, startSearchPeriods = 8, mendPeriods = 3, snapPeriods = 2;
        constexpr double crossfadeSeconds = 0.05, crossfadePeriods = 4, noPitchSearchSeconds = 0.02;
        constexpr int maxStarts = 8, maxLengths = 400, numRefined = 128, numFinalists = 8, refineFrames = 2;
        constexpr double lengthSpanSeconds = 0.3, maxMismatch = 0.25;

        // The audio by the file's frames, mixed for the zero crossings and the level.
        struct Frames
        {
            explicit Frames (const LoopAudio& a) : audio (a) {}

            juce::int64 begin() const noexcept { return audio.firstFrame; }
            juce::int64 end() const noexcept { return audio.firstFrame + audio.numFrames; }

            double mix (juce::int64 frame) const noexcept
            {
                double sum = 0;

                for (auto* channel : audio.channels)
                    sum += channel[frame - audio.firstFrame];

                return sum;
            }

            bool isUpwardCrossing (juce::int64 frame) const noexcept
            {
                return frame > begin() && frame < end() && mix (frame - 1) < 0 && mix (frame) >= 0;
            }

            // The upward zero crossings of the mix from first to last, both included.
            std::vector<juce::int64> getCrossings (juce::int64 first, juce::int64 last) const
            {
                std::vector<juce::int64> crossings;

                for (auto frame = juce::jmax (first, begin() + 1); frame <= juce::jmin (last, end() - 1); ++frame)
                    if (isUpwardCrossing (frame))
                        crossings.push_back (frame);

                return crossings;
            }

            // The frames from first to last (both included) where the mix passes the level that
            // frame at has, the same way, so that a wrap onto it carries on as the audio does: the
            // zero crossings where the frame is one, and a match however its loop's end was placed.
            std::vector<juce::int64> getPassesLike (juce::int64 at, juce::int64 first, juce::int64 last) const
            {
                std::vector<juce::int64> passes;

                if (at <= begin() || at >= end())
                    return passes;

                const auto level = mix (at);
                const auto rising = level >= mix (at - 1);

                for (auto frame = juce::jmax (first, begin() + 1); frame <= juce::jmin (last, end() - 1); ++frame)
                {
                    const auto before = mix (frame - 1), now = mix (frame);

                    if (rising ? (before < level && now >= level) : (before > level && now <= level))
                        passes.push_back (frame);
                }

                return passes;
            }

            // How unlike the waveform around one frame is to that around another, over the window
            // on each side and in every channel: 0 for the same, about 1 for nothing in common.
            double getMismatch (juce::int64 a, juce::int64 b, juce::int64 window) const noexcept
            {
                const auto before = juce::jmin (window, juce::jmin (a, b) - begin());
                const auto after = juce::jmin (window, end() - juce::jmax (a, b));

                if (before + after < 2)
                    return 1.0;

                double difference = 0, energy = 0;

                for (auto* channel : audio.channels)
                {
                    const auto* x = channel - audio.firstFrame;

                    for (auto j = -before; j < after; ++j)
                    {
                        const double p = x[a + j], q = x[b + j];
                        difference += (p - q) * (p - q);
                        energy += p * p + q * q;
                    }
                }

                return energy > 1.0e-18 ? difference / energy : 0.0;
            }

            const LoopAudio& audio;
        };

        juce::int64 getMatchWindow (double periodFrames)
        {
            return periodFrames > 0 ? juce::jlimit (
                       (juce::int64) 64, (juce::int64) 8192, (juce::int64) std::lround (3.0 * periodFrames))
                                    : (juce::int64) 256;
        }

        // The frame nearest the target (the one to follow the loop's last) that matches the frame
        // a loop starts on best: the upward crossings within half a period of it, each then moved
        // a frame or two where that matches better.
        std::pair<juce::int64, double> findMatchingFrame (const Frames& frames,
                                                          juce::int64 start,
                                                          juce::int64 target,
                                                          juce::int64 reach,
                                                          juce::int64 window,
                                                          juce::int64 refine = refineFrames)
        {
            auto candidates = frames.getCrossings (target - reach, target + reach);

            if (candidates.empty())
                candidates.push_back (target);

            std::pair<juce::int64, double> best { target, 2.0 };

            for (auto candidate : candidates)
                for (auto frame = candidate - refine; frame <= candidate + refine; ++frame)
                {
                    if (frame <= start + 1 || frame >= frames.end())
                        continue;

                    const auto mismatch = frames.getMismatch (start, frame, window);

                    if (mismatch < best.second)
                        best = { frame, mismatch };
                }

            return best;
        }

        // The loop with its end moved a frame or two where the seam steps least: the waveform over
        // several periods places it, but a vibrato can leave the best match a frame from the best
        // seam.
        LoopSpan refineEnd (const LoopAudio& audio, LoopSpan loop, double periodFrames)
        {
            auto best = loop;
            auto bestScore = 1.0e300;

            for (auto end = loop.end - refineFrames; end <= loop.end + refineFrames; ++end)
            {
                const LoopSpan moved { loop.start, end, 0 };

                if (const auto step = measureSeamStep (audio, moved, periodFrames);
                    step.has_value() && step->getClickScore() < bestScore)
                {
                    best = moved;
                    bestScore = step->getClickScore();
                }
            }

            return best;
        }

        // True where the waveform about the loop's start matches that after its end over the
        // window on either side.
        bool matchesAround (const Frames& frames, LoopSpan loop, juce::int64 window)
        {
            return frames.getMismatch (loop.start, loop.end + 1, window) <= maxMismatch;
        }

        // A crossfade long enough to hide a seam that is not clean, shorter than the loop and no
        // longer than the audio before it, which the crossfade plays.
        juce::int64 getCrossfade (LoopSpan loop, double periodFrames, double sampleRate)
        {
            const auto wanted =
                (juce::int64) std::lround (juce::jmax (crossfadeSeconds * sampleRate, crossfadePeriods * periodFrames));
            return juce::jmax ((juce::int64) 0, juce::jmin (wanted, loop.getLength() / 2, loop.start));
        }

        // The smoothed level of each block of the audio, in decibels of full scale.
        std::vector<double> getLevels (const LoopAudio& audio, juce::int64 blockFrames)
        {
            const auto numBlocks = audio.numFrames / blockFrames;
            std::vector<double> energies ((size_t) numBlocks);

            for (auto* channel : audio.channels)
                for (juce::int64 i = 0; i < numBlocks * blockFrames; ++i)
                    energies[(size_t) (i / blockFrames)] += (double) channel[i] * channel[i];

            std::vector<double> levels ((size_t) numBlocks);

            for (juce::int64 b = 0; b < numBlocks; ++b)
            {
                // Five blocks about each, so that a tremolo or a beat is not a fall.
                double sum = 0;
                int count = 0;

                for (auto c = juce::jmax ((juce::int64) 0, b - 2); c <= juce::jmin (numBlocks - 1, b + 2); ++c, ++count)
                    sum += energies[(size_t) c];

                const auto meanSquare = sum / (double) (count * blockFrames * (juce::int64) audio.channels.size());
                levels[(size_t) b] = 10.0 * std::log10 (juce::jmax (meanSquare, 1.0e-14));
            }

            return levels;
        }
    } // namespace

    double hearPeriod (const LoopAudio& audio, juce::int64 first, juce::int64 last, double sampleRate)
    {
        const Frames frames (audio);
        first = juce::jmax (first, frames.begin());
        last = juce::jmin (last, first + (juce::int64) (2.0 * sampleRate), frames.end() - 1);

        if (last - first < (juce::int64) (0.1 * sampleRate))
            return 0;

        std::vector<float> mono ((size_t) (last - first + 1));

        for (auto frame = first; frame <= last; ++frame)
            mono[(size_t) (frame - first)] = (float) (frames.mix (frame) / (double) audio.channels.size());

        const auto pitch = detectPitch (mono.data(), (int) mono.size(), sampleRate);

        if (! pitch.has_value())
            return 0;

        const auto hertz = 440.0 * std::pow (2.0, (pitch->note + pitch->cents / 100.0 - 69.0) / 12.0);
        return sampleRate / hertz;
    }

    LoopSearch findLoop (const LoopAudio& audio, double sampleRate, double periodFrames)
    {
        LoopSearch search;
        const auto blockFrames = juce::jmax ((juce::int64) 1, (juce::int64) std::lround (blockSeconds * sampleRate));

        if (audio.channels.empty() || sampleRate <= 0 || audio.numFrames < 4 * blockFrames)
            return search;

        const auto levels = getLevels (audio, blockFrames);
        const auto numBlocks = (juce::int64) levels.size();
        const auto loudest = *std::max_element (levels.begin(), levels.end());

        if (loudest < silenceDecibels)
            return search;

        // The attack's peak: the first block within 3 dB of the loudest, so that a steady sound's
        // loudest moment, which may come at any time, does not count as one.
        const auto peak = (juce::int64) (
            std::find_if (levels.begin(), levels.end(), [loudest] (double level) { return level >= loudest - 3.0; })
            - levels.begin());

        // Settled where the level moves less than a decibel over the next tenth of a second.
        const auto settleBlocks = (juce::int64) std::lround (0.1 / blockSeconds);
        auto settled = peak + 5;

        while (settled + settleBlocks < numBlocks
               && std::abs (levels[(size_t) (settled + settleBlocks)] - levels[(size_t) settled]) > settleDecibels
               && levels[(size_t) settled] > levels[(size_t) peak] - decayedDecibels)
            ++settled;

        search.outcome = LoopSearch::Outcome::decays;

        if (settled + settleBlocks >= numBlocks || levels[(size_t) settled] <= levels[(size_t) peak] - decayedDecibels)
            return search;

        // Held until the last block within a decibel of where it settled, before it first falls far
        // below; the last blocks are kept for the match after the loop's end.
        const auto settledLevel = levels[(size_t) settled];
        auto held = settled;

        for (auto b = settled; b < numBlocks - 3 && levels[(size_t) b] > settledLevel - fallDecibels; ++b)
            if (std::abs (levels[(size_t) b] - settledLevel) <= holdDecibels)
                held = b;

        const auto first = settled * blockFrames, last = (held + 1) * blockFrames - 1;
        search.periodFrames = periodFrames > 0 ? periodFrames : hearPeriod (audio, first, last, sampleRate);
        const auto period = search.periodFrames;
        const auto minLength =
            (juce::int64) std::ceil (juce::jmax (minLoopSeconds * sampleRate, minLoopPeriods * period));

        search.outcome = LoopSearch::Outcome::tooShort;

        if (last - first + 1 < minLength)
            return search;

        const Frames frames (audio);
        const auto window = getMatchWindow (period);
        const auto startReach = period > 0 ? (juce::int64) std::lround (startSearchPeriods * period)
                                           : (juce::int64) std::lround (noPitchSearchSeconds * sampleRate);
        auto starts = frames.getCrossings (first, first + startReach);

        if (starts.empty())
            starts.push_back (first);

        // At most a handful of starts, spread over the stretch searched.
        if ((int) starts.size() > maxStarts)
        {
            std::vector<juce::int64> spread;

            for (int i = 0; i < maxStarts; ++i)
                spread.push_back (starts[(size_t) i * starts.size() / maxStarts]);

            starts = spread;
        }

        // A first pass over every length within a third of a second of the longest, each end
        // matched over a period alone, so that a vibrato's cycle is crossed; the best few are then
        // matched over several periods and measured.
        const auto quickWindow =
            period > 0 ? juce::jmax ((juce::int64) 32, (juce::int64) std::lround (period)) : window;
        const auto stride = period > 0 ? period : noPitchSearchSeconds * sampleRate;
        const auto numLengths = juce::jlimit (4, maxLengths, (int) std::ceil (lengthSpanSeconds * sampleRate / stride));
        const auto reach = (juce::int64) std::lround (stride / 2);
        std::vector<std::pair<LoopSpan, double>> candidates;

        for (auto start : starts)
        {
            const auto room = (double) (last + 1 - start);

            for (int n = 0; n < numLengths; ++n)
            {
                const auto length = period > 0 ? (std::floor (room / period) - n) * period : room - n * stride;

                if (length < (double) minLength)
                    break;

                const auto target = start + (juce::int64) std::lround (length);
                const auto [next, mismatch] = findMatchingFrame (frames, start, target, reach, quickWindow, 0);
                candidates.push_back ({ LoopSpan { start, next - 1 }, mismatch });
            }
        }

        if (candidates.empty())
            return search;

        // The best matches, each end moved a frame or two to where it steps least, the least first.
        const auto byScore = [] (const auto& a, const auto& b) { return a.second < b.second; };
        std::sort (candidates.begin(), candidates.end(), byScore);
        candidates.resize (juce::jmin (candidates.size(), (size_t) numRefined));

        for (auto& candidate : candidates)
        {
            const auto [next, mismatch] =
                findMatchingFrame (frames, candidate.first.start, candidate.first.end + 1, refineFrames, window);
            const auto refined = refineEnd (audio, { candidate.first.start, next - 1 }, period);
            candidate = { refined, measureSeamStep (audio, refined, period).value_or (SeamMeasure {}).getClickScore() };
        }

        std::sort (candidates.begin(), candidates.end(), byScore);
        candidates.resize (juce::jmin (candidates.size(), (size_t) numFinalists));

        // The clean seam that steps least, or the best match where none is clean.
        search.outcome = LoopSearch::Outcome::found;
        search.loop = candidates.front().first;
        search.seam = measureSeam (audio, search.loop, period).value_or (SeamMeasure {});

        for (size_t i = 1; i < candidates.size() && ! search.seam.isClean(); ++i)
            if (const auto seam = measureSeam (audio, candidates[i].first, period); seam.has_value() && seam->isClean())
            {
                search.loop = candidates[i].first;
                search.seam = *seam;
            }

        // A seam clean only by chance where the waveform about it does not match over several
        // periods, as in a breath or a noise, is crossfaded all the same.
        if (! search.seam.isClean() || ! matchesAround (frames, search.loop, window))
            search.loop.crossfade = getCrossfade (search.loop, period, sampleRate);

        return search;
    }

    LoopMend mendLoop (const LoopAudio& audio, LoopSpan loop, double sampleRate, double periodFrames)
    {
        if (periodFrames <= 0)
            periodFrames = hearPeriod (audio, loop.start, loop.end, sampleRate);

        const Frames frames (audio);
        const auto reach = periodFrames > 0 ? (juce::int64) std::lround (mendPeriods * periodFrames)
                                            : (juce::int64) std::lround (noPitchSearchSeconds * sampleRate);
        const auto window = getMatchWindow (periodFrames);

        // The moves of the two ends that match best, the nearest first.
        struct Move
        {
            LoopSpan loop;
            double mismatch;
            juce::int64 distance;
        };

        std::vector<Move> moves;
        auto starts = frames.getCrossings (loop.start - reach, loop.start + reach);
        starts.push_back (loop.start);

        for (auto start : starts)
        {
            const auto target = loop.end + 1 + (start - loop.start);
            const auto [next, mismatch] = findMatchingFrame (frames, start, target, reach, window);
            moves.push_back (
                { { start, next - 1 }, mismatch, std::abs (start - loop.start) + std::abs (next - 1 - loop.end) });
        }

        std::sort (moves.begin(), moves.end(), [] (const Move& a, const Move& b) { return a.distance < b.distance; });

        for (auto& move : moves)
        {
            if (move.loop.start == loop.start && move.loop.end == loop.end)
                continue;

            if (const auto step = measureSeamStep (audio, move.loop, periodFrames);
                ! step.has_value() || step->clicks())
                continue;

            if (const auto seam = measureSeam (audio, move.loop, periodFrames);
                seam.has_value() && seam->isClean() && move.mismatch <= maxMismatch)
                return { move.loop, true, *seam };
        }

        LoopMend mend { loop, false, measureSeam (audio, loop, periodFrames).value_or (SeamMeasure {}) };
        mend.loop.crossfade = getCrossfade (loop, periodFrames, sampleRate);
        return mend;
    }

    std::optional<juce::int64>
        findNearestCleanEnd (const LoopAudio& audio, LoopSpan loop, juce::int64 frame, double periodFrames)
    {
        const Frames frames (audio);
        const auto reach = juce::jmax ((juce::int64) 4, (juce::int64) std::lround (snapPeriods * periodFrames));
        std::optional<juce::int64> nearest;

        for (auto next : frames.getPassesLike (loop.start, frame + 1 - reach, frame + 1 + reach))
        {
            const auto end = next - 1;

            if (nearest.has_value() && std::abs (end - frame) >= std::abs (*nearest - frame))
                continue;

            const LoopSpan moved { loop.start, end, 0 };

            if (const auto step = measureSeamStep (audio, moved, periodFrames); ! step.has_value() || step->clicks())
                continue;

            if (const auto seam = measureSeam (audio, moved, periodFrames); seam.has_value() && seam->isClean())
                nearest = end;
        }

        return nearest;
    }

    std::optional<juce::int64>
        findNearestCleanStart (const LoopAudio& audio, LoopSpan loop, juce::int64 frame, double periodFrames)
    {
        const Frames frames (audio);
        const auto reach = juce::jmax ((juce::int64) 4, (juce::int64) std::lround (snapPeriods * periodFrames));
        std::optional<juce::int64> nearest;

        for (auto start : frames.getPassesLike (loop.end + 1, frame - reach, frame + reach))
        {
            if (start >= loop.end || (nearest.has_value() && std::abs (start - frame) >= std::abs (*nearest - frame)))
                continue;

            const LoopSpan moved { start, loop.end, 0 };

            if (const auto step = measureSeamStep (audio, moved, periodFrames); ! step.has_value() || step->clicks())
                continue;

            if (const auto seam = measureSeam (audio, moved, periodFrames); seam.has_value() && seam->isClean())
                nearest = start;
        }

        return nearest;
    }
} // namespace sorvane
