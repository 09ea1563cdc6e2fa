// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopSeam.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace sorvane
{
    namespace
    {
        constexpr juce::int64 minLoopFrames = 8, maxSpectrumFrames = 512, minSpectrumFrames = 32, seamFrames = 8;

        // A ratio that stays finite where the reference is nothing: a step of nothing is nothing,
        // and any step out of silence is heard.
        double ratio (double value, double reference)
        {
            if (value <= 0)
                return 0;

            return reference > 1.0e-12 ? value / reference : 1.0e9;
        }

        // The step across the seam in one channel, kept where it is the worst of those so far.
        // What is played across the wrap is the loop's end followed by its start: where the frames
        // before the wrap are those that lead to the start in the file, or the frames after it
        // those that follow the end, it plays on as the recording does. So each side is held
        // against the file, over a few frames (few enough that a vibrato does not drift the two
        // apart), and the nearer decides: the difference against the sample's own movement from
        // one frame to the next there is how many frames out of phase the wrap is (near 1 for an
        // end a frame off), and grows without bound for a step the movement does not explain.
        void measureStep (const LoopAudio& audio,
                          const float* channel,
                          LoopSpan loop,
                          double periodFrames,
                          SeamMeasure& measure)
        {
            juce::ignoreUnused (periodFrames);
            const auto span = juce::jmin (loop.getLength() / 2, seamFrames);
            const auto s = loop.start - audio.firstFrame, e = loop.end - audio.firstFrame;
            const auto at = [channel] (juce::int64 i) { return (double) channel[i]; };
            std::optional<std::pair<double, double>> nearest; // the step, and its share of the level

            const auto keep = [&nearest] (double difference, double movement, double energy)
            {
                const std::pair<double, double> side { ratio (std::sqrt (difference), std::sqrt (movement)),
                                                       ratio (std::sqrt (difference), std::sqrt (energy)) };

                if (! nearest.has_value() || side.first < nearest->first)
                    nearest = side;
            };

            if (audio.holds (loop.end + 1, loop.end + span))
            {
                double difference = 0, movement = 0, energy = 0;

                for (juce::int64 j = 0; j < span; ++j)
                {
                    difference += juce::square (at (s + j) - at (e + 1 + j));
                    movement += juce::square (at (s + j + 1) - at (s + j));
                    energy += juce::square (at (s + j));
                }

                keep (difference, movement, energy);
            }

            if (audio.holds (loop.start - span, loop.start - 1))
            {
                double difference = 0, movement = 0, energy = 0;

                for (juce::int64 j = 0; j < span; ++j)
                {
                    difference += juce::square (at (e - j) - at (s - 1 - j));
                    movement += juce::square (at (e - j) - at (e - j - 1));
                    energy += juce::square (at (e - j));
                }

                keep (difference, movement, energy);
            }

            // Nothing around the loop: the wrap against the line the loop's last frames draw.
            if (! nearest.has_value())
                keep (juce::square (at (s) - 2.0 * at (e) + at (e - 1)),
                      juce::square (at (e) - at (e - 1)),
                      juce::square (at (e)));

            measure.step = juce::jmax (measure.step, nearest->first);
            measure.stepOfLevel = juce::jmax (measure.stepOfLevel, nearest->second);
        }

        // The magnitudes of a Hann-windowed stretch, from the first bin above nothing to half the
        // rate, by a plain transform: the stretches are short and measured a few times a sample.
        std::vector<double> getMagnitudes (const float* x,
                                           juce::int64 n,
                                           const std::vector<double>& cosines,
                                           const std::vector<double>& sines)
        {
            std::vector<double> windowed ((size_t) n);

            for (juce::int64 i = 0; i < n; ++i)
                windowed[(size_t) i] = x[i] * 0.5 * (1.0 - cosines[(size_t) i]);

            std::vector<double> magnitudes ((size_t) (n / 2));

            for (juce::int64 k = 1; k <= n / 2; ++k)
            {
                double re = 0, im = 0;
                juce::int64 phase = 0;

                for (juce::int64 i = 0; i < n; ++i)
                {
                    re += windowed[(size_t) i] * cosines[(size_t) phase];
                    im -= windowed[(size_t) i] * sines[(size_t) phase];
                    phase += k;

                    if (phase >= n)
                        phase -= n;
                }

                magnitudes[(size_t) (k - 1)] = std::sqrt (re * re + im * im);
            }

            return magnitudes;
        }

        // 0 for spectra alike in shape, towards 1 for spectra with nothing in common.
        double spectralDistance (const std::vector<double>& a, const std::vector<double>& b)
        {
            double ab = 0, aa = 0, bb = 0;

            for (size_t k = 0; k < a.size(); ++k)
            {
                ab += a[k] * b[k];
                aa += a[k] * a[k];
                bb += b[k] * b[k];
            }

            if (aa <= 1.0e-18 || bb <= 1.0e-18)
                return aa <= 1.0e-18 && bb <= 1.0e-18 ? 0.0 : 1.0;

            return juce::jlimit (0.0, 1.0, 1.0 - ab / std::sqrt (aa * bb));
        }
    } // namespace

    std::optional<SeamMeasure> measureSeam (const LoopAudio& audio, LoopSpan loop, double periodFrames)
    {
        if (! audio.holds (loop.start, loop.end) || loop.getLength() < minLoopFrames || audio.channels.empty())
            return {};

        const auto length = loop.getLength();
        const auto halfLength = (length / 2) & ~(juce::int64) 1;
        const auto spectrumFrames = halfLength >= minSpectrumFrames ? juce::jmin (maxSpectrumFrames, halfLength) : 0;
        const auto levelFrames =
            periodFrames > 0 ? juce::jlimit ((juce::int64) 2, length / 2, (juce::int64) std::lround (periodFrames))
                             : juce::jmin ((juce::int64) 256, length / 2);

        std::vector<double> cosines ((size_t) spectrumFrames), sines ((size_t) spectrumFrames);

        for (juce::int64 i = 0; i < spectrumFrames; ++i)
        {
            const auto angle = juce::MathConstants<double>::twoPi * (double) i / (double) spectrumFrames;
            cosines[(size_t) i] = std::cos (angle);
            sines[(size_t) i] = std::sin (angle);
        }

        SeamMeasure measure;
        double lastEnergy = 0, firstEnergy = 0;
        const auto s = loop.start - audio.firstFrame, e = loop.end - audio.firstFrame;

        for (auto* channel : audio.channels)
        {
            measureStep (audio, channel, loop, periodFrames, measure);

            double last = 0, first = 0;

            for (juce::int64 i = 0; i < levelFrames; ++i)
            {
                last += (double) channel[e - i] * channel[e - i];
                first += (double) channel[s + i] * channel[s + i];
            }

            lastEnergy += last;
            firstEnergy += first;

            // Silence on both sides has no colour to change.
            if (spectrumFrames > 0 && (last > 1.0e-18 || first > 1.0e-18))
                measure.spectrum = juce::jmax (
                    measure.spectrum,
                    spectralDistance (getMagnitudes (channel + e + 1 - spectrumFrames, spectrumFrames, cosines, sines),
                                      getMagnitudes (channel + s, spectrumFrames, cosines, sines)));
        }

        if (lastEnergy > 1.0e-18 && firstEnergy > 1.0e-18)
            measure.levelDecibels = 10.0 * std::log10 (lastEnergy / firstEnergy);
        else if (lastEnergy > 1.0e-18 || firstEnergy > 1.0e-18)
            measure.levelDecibels = lastEnergy > firstEnergy ? 100.0 : -100.0;

        return measure;
    }

    std::optional<SeamMeasure> measureSeamStep (const LoopAudio& audio, LoopSpan loop, double periodFrames)
    {
        if (! audio.holds (loop.start, loop.end) || loop.getLength() < minLoopFrames || audio.channels.empty())
            return {};

        SeamMeasure measure;

        for (auto* channel : audio.channels)
            measureStep (audio, channel, loop, periodFrames, measure);

        return measure;
    }
} // namespace sorvane
