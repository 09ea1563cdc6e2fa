// SPDX-License-Identifier: GPL-3.0-or-later
#include "PitchDetection.h"

#include <juce_core/juce_core.h>

#include <aubio/aubio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvane
{
    namespace
    {
        constexpr double attackSearchSeconds = 0.5, afterAttackSeconds = 0.03, windowSeconds = 2.0;
        constexpr double minSoundSeconds = 0.1, silenceDecibels = -50.0, minPitchedShare = 0.5;
        constexpr double bufferSeconds = 0.08, maxOddShareOfAnOctaveUp = 0.1, minOddShareOfAnOctaveBelow = 0.15,
                         minSecondOfAnOctaveHigher = 0.5;
        // The stretch of the window that the transform is taken over instead of its middle holds at
        // least this much more energy (1.5 dB).
        constexpr double minLoudestStretchGain = 1.4;
        constexpr int maxOctavesBorneOut = 8, minPartialsOfAnOctaveBelow = 3;
        constexpr double minShareOfAnOctaveAbove = 0.4, minShareOfOctavesAbove = 0.3;
        constexpr int minEvenOfASixteenFoot = 6, maxOctavesOfAFrame = 2;
        // A pluck's body lasts until it falls this far under its loudest (25 dB).
        constexpr double bodyDecibels = 25.0;
        // A partial this far off the series the others give (nearly the 43 cents either side it
        // is looked for in) is not the tone's.
        constexpr double maxCentsOffTheSeries = 40.0;
        constexpr double maxHighOddOfASixteenFoot = 0.1, minUpperOfASixteenFoot = 1.15, minHeldShare = 0.25;

        // aubio's objects, released however the detection ends.
        struct PitchObject
        {
            explicit PitchObject (aubio_pitch_t* p) : pitch (p) {}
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
            explicit Vector (uint_t length) : vector (new_fvec (length)) {}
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
            const auto attack =
                std::find_if (peaks.begin(), peaks.end(), [loudest] (float peak) { return peak >= loudest * 0.7f; });
            return (int) (attack - peaks.begin() + 1) * block + (int) (sampleRate * afterAttackSeconds);
        }

        // A transform of one size and its buffers, kept from one sample to the next: planning the
        // transform and touching fresh memory for it would cost more than the transform itself.
        struct Transform
        {
            explicit Transform (uint_t sizeToUse)
                : size (sizeToUse)
                , fft (new_aubio_fft (size))
                , input (new_fvec (size))
                , complex (new_fvec (size))
                , spectrum (new_cvec (size))
            {
                window.resize (size);

                for (uint_t i = 0; i < size; ++i)
                    window[i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
            }

            ~Transform()
            {
                if (fft != nullptr)
                    del_aubio_fft (fft);
                if (input != nullptr)
                    del_fvec (input);
                if (complex != nullptr)
                    del_fvec (complex);
                if (spectrum != nullptr)
                    del_cvec (spectrum);
            }

            bool isValid() const
            {
                return fft != nullptr && input != nullptr && complex != nullptr && spectrum != nullptr;
            }

            const uint_t size;
            aubio_fft_t* fft;
            fvec_t *input, *complex;
            cvec_t* spectrum;
            std::vector<float> window; ///< a Hann window
            std::vector<double> power, scratch;

            JUCE_DECLARE_NON_COPYABLE (Transform)
        };

        // The transforms made so far, lent to a spectrum while it is worked out and kept for the
        // next one: a transform of 2^18 points takes longer to plan than to run. They are kept for
        // the whole program rather than by each thread, as what a thread keeps for itself is
        // destroyed as the thread ends, which a program's pool of threads does as it closes, and
        // the Windows runtime does that under the lock that threads ending take.
        class TransformCache
        {
        public:
            std::unique_ptr<Transform> take (uint_t size)
            {
                {
                    const std::lock_guard<std::mutex> guard (lock);

                    for (auto it = kept.begin(); it != kept.end(); ++it)
                    {
                        if ((*it)->size == size)
                        {
                            auto transform = std::move (*it);
                            kept.erase (it);
                            return transform;
                        }
                    }
                }

                return std::make_unique<Transform> (size);
            }

            void giveBack (std::unique_ptr<Transform> transform)
            {
                const std::lock_guard<std::mutex> guard (lock);

                // As many as threads listen at once, of each size; a few more are let go.
                if (transform != nullptr && kept.size() < 64)
                    kept.push_back (std::move (transform));
            }

            static TransformCache& get()
            {
                static TransformCache cache;
                return cache;
            }

        private:
            std::mutex lock;
            std::vector<std::unique_ptr<Transform>> kept;
        };

        double toHz (double midi) { return 440.0 * std::pow (2.0, (midi - 69.0) / 12.0); }
        double toMidi (double hz) { return 69.0 + 12.0 * std::log2 (hz / 440.0); }

        // A partial of the tone as the spectrum shows it: where its energy lies, and how much of it
        // stands above the noise around it.
        struct Partial
        {
            double hz = 0, amplitude = 0;
        };

        // Where the transform is taken: over the middle of the window, unless another stretch holds
        // clearly more of its energy, as a plucked or struck note's body does against its quiet
        // tail, which may sound a few cents apart. A held note's loudness sways too little for that,
        // and its middle stays clear of the attack and the release.
        int findLoudestStretch (const float* samples, int numSamples, int length)
        {
            const auto centred = (numSamples - length) / 2;
            double centredEnergy = 0;

            for (int i = 0; i < length; ++i)
                centredEnergy += (double) samples[centred + i] * samples[centred + i];

            const auto step = juce::jmax (1, length / 16);
            int best = 0;
            double bestEnergy = -1, energy = 0;

            for (int i = 0; i < length; ++i)
                energy += (double) samples[i] * samples[i];

            for (int offset = 0;; offset += step)
            {
                if (energy > bestEnergy)
                {
                    bestEnergy = energy;
                    best = offset;
                }

                if (offset + step + length > numSamples)
                    break;

                for (int i = 0; i < step; ++i)
                {
                    energy -= (double) samples[offset + i] * samples[offset + i];
                    energy += (double) samples[offset + length + i] * samples[offset + length + i];
                }
            }

            return bestEnergy > minLoudestStretchGain * centredEnergy ? best : centred;
        }

        // The power spectrum of a window of the audio, one long transform: its bins are a fraction of
        // a hertz apart, so each partial stands alone, and noise spreads thin across them.
        // The transform is taken over the sound's body (bodyLength frames, at most the transform's
        // size), Hann-windowed and padded with silence, where the sound dies away sooner.
        class PowerSpectrum
        {
        public:
            PowerSpectrum (const float* samples, int numSamples, double sampleRate, int bodyLength) : rate (sampleRate)
            {
                uint_t size = 4096;

                while ((int) size * 2 <= numSamples && (double) size * 2 <= sampleRate * maxSpectrumSeconds)
                    size *= 2;

                if ((int) size > numSamples)
                    return;

                if (auto taken = TransformCache::get().take (size); taken->isValid())
                    transform = std::move (taken);
                else
                    return;

                const auto length = juce::jlimit (4096, (int) size, bodyLength);
                const auto offset = findLoudestStretch (samples, numSamples, length);

                if (length == (int) size)
                {
                    for (uint_t i = 0; i < size; ++i)
                        transform->input->data[i] = samples[offset + (int) i] * transform->window[i];
                }
                else
                {
                    for (int i = 0; i < length; ++i)
                        transform->input->data[i] =
                            samples[offset + i]
                            * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / length));

                    for (auto i = (uint_t) length; i < size; ++i)
                        transform->input->data[i] = 0.0f;
                }

                // The real and imaginary parts, then their norm: the phases are not wanted.
                aubio_fft_do_complex (transform->fft, transform->input, transform->complex);
                aubio_fft_get_norm (transform->complex, transform->spectrum);
                auto& power = transform->power;
                power.resize (transform->spectrum->length);

                for (size_t i = 0; i < power.size(); ++i)
                {
                    power[i] = (double) transform->spectrum->norm[i] * transform->spectrum->norm[i];
                    loudest = juce::jmax (loudest, power[i]);
                }

                binHz = sampleRate / size;
            }

            ~PowerSpectrum() { TransformCache::get().giveBack (std::move (transform)); }

            bool isValid() const { return transform != nullptr; }

            double getRate() const { return rate; }

            // The partial near a frequency: the centre of the power within a few percent of it, less
            // the noise floor there, moved onto where the power lies until it settles. Nothing where
            // no peak stands clearly above the floor, nor, if asked, where the centre leaves those
            // few percent.
            std::optional<Partial> findPartial (double hz, bool stayNear) const
            {
                if (hz <= 0 || hz >= rate * 0.45)
                    return {};

                const auto& power = transform->power;
                const auto halfWidth = juce::jmax (6.0, hz * partialWidth / binHz);
                const auto floor = getNoiseFloor (hz / binHz, halfWidth * 4);
                auto centre = hz / binHz;
                double excess = 0;

                for (int pass = 0; pass < 3; ++pass)
                {
                    const auto first = (size_t) juce::jmax (1.0, std::ceil (centre - halfWidth));
                    const auto last = (size_t) juce::jmin ((double) power.size() - 1, std::floor (centre + halfWidth));
                    double sum = 0, moment = 0, peak = 0;

                    for (auto bin = first; bin <= last; ++bin)
                    {
                        const auto above = juce::jmax (0.0, power[bin] - floor);
                        sum += above;
                        moment += above * (double) bin;
                        peak = juce::jmax (peak, power[bin]);
                    }

                    if (sum <= 0 || peak < floor * peakOverFloor || peak < loudest * quietestPartial)
                        return {};

                    centre = moment / sum;
                    excess = sum;
                }

                // Power that drew the centre out of where the partial was looked for may belong to a
                // neighbour; where nothing but this partial may count, it is not taken.
                if (stayNear && std::abs (centre - hz / binHz) > halfWidth)
                    return {};

                return Partial { centre * binHz, std::sqrt (excess) };
            }

        private:
            // A partial stands 13 dB above the noise around it, and no more than 40 dB below the
            // loudest: below that lies rounding, not sound.
            static constexpr double maxSpectrumSeconds = 1.5, partialWidth = 0.025, peakOverFloor = 20.0,
                                    quietestPartial = 1.0e-4;

            double getNoiseFloor (double centre, double halfWidth) const
            {
                const auto& power = transform->power;
                const auto first = (size_t) juce::jmax (1.0, centre - halfWidth);
                const auto last =
                    (size_t) juce::jmax ((double) first, juce::jmin ((double) power.size() - 1, centre + halfWidth));
                auto& around = transform->scratch;
                around.assign (power.begin() + (std::ptrdiff_t) first, power.begin() + (std::ptrdiff_t) last + 1);
                std::nth_element (around.begin(), around.begin() + (std::ptrdiff_t) (around.size() / 2), around.end());
                return around[around.size() / 2];
            }

            double rate, binHz = 1, loudest = 0;
            std::unique_ptr<Transform> transform;
        };

        // The partials of a tone whose fundamental lies near the given frequency, the first to the
        // highest the spectrum holds (up to sixteen), each looked for where the one below it says,
        // so that a piano's partials, which climb sharp of the harmonics, are followed.
        std::vector<std::pair<int, Partial>>
            findPartials (const PowerSpectrum& spectrum, double hz, int maxPartials, bool stayNear = false)
        {
            std::vector<std::pair<int, Partial>> found;
            auto perPartial = hz;

            for (int k = 1; k <= maxPartials; ++k)
            {
                if (const auto partial = spectrum.findPartial (k * perPartial, stayNear))
                {
                    found.emplace_back (k, *partial);
                    perPartial = partial->hz / k;
                }
            }

            return found;
        }

        // The fundamental that the partials give: (f_k / k)^2 = f0^2 (1 + B k^2) for a string's
        // stiffness B, fitted with the partials weighted as their frequencies are certain: a louder
        // partial's power, times k, as a higher partial pins f0 down closer, but spreads wider where
        // the voices of an ensemble or a vibrato spread it (weighed by k^2, a choir's upper partials
        // pulled its centre off by 5 to 10 cents). Harmonic partials give B = 0; a fit that would
        // make B negative, or that has too few partials to fit, takes the weighted mean of f_k / k
        // and gives no stretch.
        std::optional<std::pair<double, double>> fitSeries (const std::vector<std::pair<int, Partial>>& partials)
        {
            double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, mean = 0;

            for (auto& [k, partial] : partials)
            {
                const auto w = k * juce::square (partial.amplitude);
                const auto x = (double) k * k, y = juce::square (partial.hz / k);
                sw += w;
                sx += w * x;
                sy += w * y;
                sxx += w * x * x;
                sxy += w * x * y;
                mean += w * partial.hz / k;
            }

            if (sw <= 0)
                return {};

            const auto determinant = sw * sxx - sx * sx;

            if (partials.size() >= 3 && determinant > 0)
            {
                const auto b = (sw * sxy - sx * sy) / determinant;
                const auto a = (sy - b * sx) / sw;

                if (b > 0 && a > 0)
                    return std::make_pair (std::sqrt (a), b / a);
            }

            return std::make_pair (mean / sw, 0.0);
        }

        std::optional<double> fitFundamental (std::vector<std::pair<int, Partial>> partials)
        {
            // A partial far off the series that the others give is another voice's or a sideband's,
            // not this tone's (a pad's detuned layer drew its centre 6 cents flat): the one
            // furthest off is left out and the rest fitted again, while more than three remain.
            for (;;)
            {
                const auto fit = fitSeries (partials);

                if (! fit.has_value() || partials.size() <= 3)
                    return fit.has_value() ? std::optional<double> (fit->first) : std::nullopt;

                auto worst = partials.end();
                double worstCents = maxCentsOffTheSeries;

                for (auto it = partials.begin(); it != partials.end(); ++it)
                {
                    auto others = partials;
                    others.erase (others.begin() + (it - partials.begin()));
                    const auto series = fitSeries (others);

                    if (! series.has_value())
                        continue;

                    const auto [f0, stretch] = *series;
                    const auto k = (double) it->first;
                    const auto cents =
                        std::abs (1200.0 * std::log2 (it->second.hz / (k * f0 * std::sqrt (1.0 + stretch * k * k))));

                    if (cents > worstCents)
                    {
                        worstCents = cents;
                        worst = it;
                    }
                }

                if (worst == partials.end())
                    return fit->first;

                partials.erase (worst);
            }
        }

        double sumAmplitudes (const std::vector<std::pair<int, Partial>>& partials, int parity)
        {
            double sum = 0;

            for (auto& [k, partial] : partials)
                sum += k % 2 == parity ? partial.amplitude : 0.0;

            return sum;
        }

        struct Refined
        {
            double midi;
            bool mayBeOctaveLower = false, mayBeOctaveHigher = false;
            unsigned octavesAbove = 0, octavesBelow = 0;
        };

        double getOddShare (const std::vector<std::pair<int, Partial>>& partials)
        {
            const auto even = sumAmplitudes (partials, 0);
            return even > 0 ? sumAmplitudes (partials, 1) / even : 0.0;
        }

        // Which whole octaves from the pitch the audio bears out, for a file whose own root lies
        // there: a drawbar organ's stops that sound two octaves under its key, a guitar's harmonics
        // two octaves over. Every note whole octaves below a harmonic tone has the partials heard
        // on its series, where at least three of them are found; a note k octaves above is borne
        // out where its own partials, the tone's 2^k-th and their multiples, are found from its
        // first on and hold much of the tone's amplitude: 40% an octave above, where a plain
        // tone's even partials come near a third, and 30% two octaves or more above, where they
        // come near a seventh. A drawbar organ's stops hold 40% to 80%.
        void findOctavesBorneOut (const PowerSpectrum& spectrum,
                                  double hz,
                                  const std::vector<std::pair<int, Partial>>& partials,
                                  Refined& refined)
        {
            const auto heardAmplitude = sumAmplitudes (partials, 0) + sumAmplitudes (partials, 1);

            if (heardAmplitude <= 0)
                return;

            for (int k = 1; k <= maxOctavesBorneOut; ++k)
            {
                if ((int) partials.size() >= minPartialsOfAnOctaveBelow && toMidi (hz) - 12 * k >= 0)
                    refined.octavesBelow |= 1u << (k - 1);

                const auto above = hz * (1 << k);
                const auto series = findPartials (
                    spectrum, above, juce::jlimit (1, 16, (int) (spectrum.getRate() * 0.45 / above)), true);

                const auto minShare = k == 1 ? minShareOfAnOctaveAbove : minShareOfOctavesAbove;

                if (! series.empty() && series.front().first == 1
                    && sumAmplitudes (series, 0) + sumAmplitudes (series, 1) >= minShare * heardAmplitude)
                    refined.octavesAbove |= 1u << (k - 1);
            }
        }

        // How long the sound lasts before it has died away to its tail: up to the end of the last
        // 10 ms block within some decibels of the loudest. A pluck's pitch drifts as it decays, and
        // its body, not its tail, is the note it plays.
        int findBodyLength (const float* samples, int numSamples, double sampleRate)
        {
            const auto block = juce::jmax (1, (int) (sampleRate * 0.01));
            std::vector<double> levels;

            for (int start = 0; start + block <= numSamples; start += block)
            {
                double sum = 0;

                for (int i = start; i < start + block; ++i)
                    sum += (double) samples[i] * samples[i];

                levels.push_back (sum);
            }

            if (levels.empty())
                return numSamples;

            const auto loudest = *std::max_element (levels.begin(), levels.end());
            const auto floor = loudest * std::pow (10.0, -bodyDecibels / 10.0);
            auto last = levels.size();

            while (last > 1 && levels[last - 1] < floor)
                --last;

            return (int) last * block;
        }

        // An organ's 16-foot stop drawn under the 8-foot and its higher stops: the frames hear the
        // 16-foot's fundamental, and its even partials, the series of the 8-foot, outweigh its
        // first, while its odd ones above the third (no stop sounds them; a quint sounds the third)
        // are all but silent. Where the first partial is heard, the 8-foot's own series must be
        // rich (its partials from the 4-foot's on outweigh its first) and the tone held, as a
        // struck bar or a plucked string whose partials happen to lie so dies away.
        bool soundsAnOctaveAboveItsFirst (const std::vector<std::pair<int, Partial>>& partials, bool held)
        {
            double first = 0, second = 0, even = 0, highOdd = 0, upperEven = 0;
            int highestEven = 0;

            for (auto& [k, partial] : partials)
            {
                if (k == 1)
                    first = partial.amplitude;
                else if (k == 2)
                    second = partial.amplitude;

                if (k % 2 == 0)
                {
                    even += partial.amplitude;
                    upperEven += k >= 4 ? partial.amplitude : 0.0;
                    highestEven = k;
                }
                else if (k >= 5)
                {
                    highOdd += partial.amplitude;
                }
            }

            if (second < first || highestEven < minEvenOfASixteenFoot || highOdd >= maxHighOddOfASixteenFoot * even)
                return false;

            return first <= 0 || (held && upperEven >= minUpperOfASixteenFoot * second);
        }

        // The pitch that the frames agree on, checked against the spectrum of the whole window.
        // Where nothing lies at the odd multiples of that pitch but its even ones are there, the tone
        // is an octave higher: a high note without its fundamental leads the frames an octave low.
        // Then the fundamental comes from the partials, which the frames read sharp where the partials
        // are stretched, and noise pulls about. Kept as the frames have it where the spectrum shows no
        // partials, or would move it by a semitone or more.
        Refined refineWithPartials (const float* samples, int numSamples, double sampleRate, double midi, bool held)
        {
            const PowerSpectrum spectrum (
                samples, numSamples, sampleRate, findBodyLength (samples, numSamples, sampleRate));

            if (! spectrum.isValid())
                return { midi };

            auto hz = toHz (midi);
            const auto numPartialsOf = [&] (double f) { return juce::jlimit (1, 16, (int) (sampleRate * 0.45 / f)); };

            if (const auto partials = findPartials (spectrum, hz, numPartialsOf (hz));
                sumAmplitudes (partials, 0) > 0
                && (getOddShare (partials) < maxOddShareOfAnOctaveUp || soundsAnOctaveAboveItsFirst (partials, held)))
                hz *= 2;

            const auto partials = findPartials (spectrum, hz, numPartialsOf (hz));
            const auto fundamental = fitFundamental (partials);

            if (fundamental.has_value() && std::abs (toMidi (*fundamental) - toMidi (hz)) < 1.0)
                hz = *fundamental;

            // An organ's 16-foot stop drawn with the 8-foot sounds an octave below its key, and its
            // even partials, the 8-foot's, outweigh its odd ones: the audio bears out the octave
            // above as well. A plain tone's partials fall away too fast for that.
            const auto amplitudeOf = [&partials] (int k)
            {
                const auto found =
                    std::find_if (partials.begin(), partials.end(), [k] (auto& p) { return p.first == k; });
                return found != partials.end() ? found->second.amplitude : 0.0;
            };
            const auto numEven =
                std::count_if (partials.begin(), partials.end(), [] (auto& partial) { return partial.first % 2 == 0; });
            const auto octaveHigher = numEven >= 2 && amplitudeOf (2) >= minSecondOfAnOctaveHigher * amplitudeOf (1)
                                      && sumAmplitudes (partials, 1) <= sumAmplitudes (partials, 0);

            // The frames can also take a tone an octave high where its second partial is far the
            // stronger, as in a low bassoon, a harp or a double bass. The audio bears out the octave
            // below too wherever two or more of its odd multiples hold more than a little energy,
            // which nothing an octave above that note would have.
            const auto lower = hz / 2;
            const auto partialsBelow = findPartials (spectrum, lower, numPartialsOf (lower), true);
            const auto numOdd = std::count_if (
                partialsBelow.begin(), partialsBelow.end(), [] (auto& partial) { return partial.first % 2 == 1; });
            Refined refined { toMidi (hz),
                              numOdd >= 2 && getOddShare (partialsBelow) >= minOddShareOfAnOctaveBelow,
                              octaveHigher };
            findOctavesBorneOut (spectrum, hz, partials, refined);
            return refined;
        }

        // The frames' pitches weighed by their energy.
        template <typename Frames>
        double getLoudnessWeightedMean (const Frames& frames)
        {
            double sum = 0, weights = 0;

            for (auto& frame : frames)
            {
                sum += frame.midi * frame.energy;
                weights += frame.energy;
            }

            return weights > 0 ? sum / weights : frames.front().midi;
        }

        // A pitched frame with its energy: the frames are weighed by how loud they are, so that a
        // pluck's tail 30 dB down counts for a thousandth of its body.
        struct Frame
        {
            double midi, energy;
        };

        /** What aubio's detection heard, frame by frame: the frames pitched with confidence, and how
            many frames sounded at all.
        */
        struct Track
        {
            std::vector<double> pitched;
            std::vector<Frame> frames;
            int numSounding = 0;
        };

        // Whether the pitched frames' last third holds at least a quarter of the energy of their first
        // (6 dB down at most): a held tone rather than one struck or plucked and left to die away.
        bool isHeld (const std::vector<Frame>& frames)
        {
            const auto third = frames.size() / 3;
            double first = 0, last = 0;

            for (size_t i = 0; i < third; ++i)
            {
                first += frames[i].energy;
                last += frames[frames.size() - 1 - i].energy;
            }

            return third > 0 && last >= minHeldShare * first;
        }

        std::optional<Track>
            trackPitch (const float* samples, int numSamples, double sampleRate, const PitchDetectionSettings& settings)
        {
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

            Track track;

            for (int start = 0; start + (int) hopSize <= numSamples; start += (int) hopSize)
            {
                for (uint_t i = 0; i < hopSize; ++i)
                    in.vector->data[i] = samples[start + (int) i];

                aubio_pitch_do (pitch.pitch, in.vector, out.vector);

                // The detector looks a whole buffer back; its first frames have not heard enough.
                if (start + (int) hopSize < (int) bufferSize)
                    continue;

                const auto decibels = getDecibels (samples + start, (int) hopSize);

                if (decibels < silenceDecibels)
                    continue;

                ++track.numSounding;
                const auto midi = (double) out.vector->data[0];

                if (midi > 0 && std::isfinite (midi)
                    && aubio_pitch_get_confidence (pitch.pitch) >= settings.minConfidence)
                {
                    track.pitched.push_back (midi);
                    track.frames.push_back ({ midi, std::pow (10.0, decibels / 10.0) });
                }
            }

            return track;
        }
    } // namespace

    std::optional<SamplePitch>
        detectPitch (const float* samples, int numSamples, double sampleRate, const PitchDetectionSettings& settings)
    {
        if (samples == nullptr || numSamples <= 0 || ! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
            return {};

        const auto track = trackPitch (samples, numSamples, sampleRate, settings);

        if (! track.has_value())
            return {};

        const auto hopSize = getBufferSize (sampleRate) / 8;
        const auto& pitched = track->pitched;
        const auto& frames = track->frames;
        const auto numSounding = track->numSounding;

        // Less than a tenth of a second of pitched sound, or mostly unpitched sound, is no pitch.
        if ((double) pitched.size() * hopSize < minSoundSeconds * sampleRate
            || (double) pitched.size() < minPitchedShare * numSounding)
            return {};

        auto sorted = pitched;
        std::nth_element (sorted.begin(), sorted.begin() + (std::ptrdiff_t) (sorted.size() / 2), sorted.end());
        const auto median = sorted[sorted.size() / 2];

        std::vector<Frame> agreeing;

        // A frame whole octaves from the median agrees with it, taken into the median's octave:
        // the frames of a tone whose first two partials stand near level, as an organ's 16-foot
        // and 8-foot stops, leap between them; the spectrum then says which octave it sounds.
        for (auto& frame : frames)
        {
            const auto octaves = std::round ((frame.midi - median) / 12.0);

            if (std::abs (octaves) <= maxOctavesOfAFrame && std::abs (frame.midi - 12.0 * octaves - median) <= 0.5)
                agreeing.push_back ({ frame.midi - 12.0 * octaves, frame.energy });
        }

        if ((double) agreeing.size() < settings.minAgreement * (double) pitched.size())
            return {};

        const auto refined = refineWithPartials (
            samples, numSamples, sampleRate, getLoudnessWeightedMean (agreeing), isHeld (track->frames));

        const auto mean = refined.midi;
        const auto note = (int) std::floor (mean + 0.5);

        if (note < 0 || note > 127)
            return {};

        return SamplePitch { note,
                             (mean - note) * 100.0,
                             refined.mayBeOctaveLower,
                             refined.mayBeOctaveHigher,
                             refined.octavesAbove,
                             refined.octavesBelow };
    }

    std::optional<juce::int64> getFramesHeard (double sampleRate)
    {
        if (! (sampleRate >= 8000.0 && sampleRate <= 768000.0))
            return {};

        return (juce::int64) (sampleRate * (attackSearchSeconds + afterAttackSeconds + windowSeconds + 0.02))
               + getBufferSize (sampleRate);
    }

    Hearing listenToStart (const std::vector<float>& mono, double sampleRate, const PitchDetectionSettings& settings)
    {
        const auto numFrames = (int) mono.size();
        const auto start = juce::jmin (findSteadyStart (mono, sampleRate), numFrames);
        const auto length = juce::jmin (numFrames - start, (int) (sampleRate * windowSeconds));
        Hearing hearing;
        hearing.silent = std::none_of (mono.begin(), mono.end(), [] (float x) { return std::abs (x) >= 0.001f; });
        hearing.pitch = detectPitch (mono.data() + start, length, sampleRate, settings);
        return hearing;
    }
} // namespace sorvane
