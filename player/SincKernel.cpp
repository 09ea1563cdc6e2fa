// SPDX-License-Identifier: GPL-3.0-or-later
#include "SincKernel.h"

#include <algorithm>
#include <cmath>

namespace sorvane
{
    namespace
    {
        // The modified Bessel function of the first kind, order 0, as its series.
        double besselI0 (double x)
        {
            double sum = 1.0, term = 1.0;

            for (int k = 1; k < 50; ++k)
            {
                term *= (x / (2.0 * k)) * (x / (2.0 * k));
                sum += term;
            }

            return sum;
        }
    } // namespace

    const SincKernel& SincKernel::get()
    {
        static const SincKernel kernel;
        return kernel;
    }

    SincKernel::SincKernel()
    {
        // 0.92 of Nyquist keeps the pass band flat to 20 kHz at 44.1 kHz; beta 8 puts the
        // window's side lobes some 80 dB down.
        constexpr double cutoff = 0.92, beta = 8.0, halfWidth = numTaps / 2.0;
        const auto pi = 3.14159265358979323846;

        for (int phase = 0; phase <= numPhases; ++phase)
        {
            const auto frac = (double) phase / numPhases;
            double sum = 0.0;
            std::array<double, numTaps> taps {};

            for (int k = 0; k < numTaps; ++k)
            {
                const auto d = (double) (k - tapsBefore) - frac;
                const auto x = pi * cutoff * d;
                const auto sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (x) / x;
                const auto r = d / halfWidth;
                const auto window =
                    std::abs (r) >= 1.0 ? 0.0 : besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
                taps[(size_t) k] = sinc * window;
                sum += taps[(size_t) k];
            }

            // Each row passes a constant as it is.
            for (int k = 0; k < numTaps; ++k)
                table[(size_t) phase][(size_t) k] = (float) (taps[(size_t) k] / sum);
        }

        // Widened by a stretch, the kernel reaches stretch times as far and its cutoff is that
        // much lower: the same kernel against the output's frames.
        for (int w = 1; w <= numWidenings; ++w)
        {
            const auto stretch = std::pow (2.0, w / 12.0);
            auto& kernel = widened[(size_t) w - 1];
            kernel.tapsBefore = (int) std::ceil (halfWidth * stretch - 1e-9) - 1;
            kernel.numTaps = std::min (maxStretchedTaps, 2 * (kernel.tapsBefore + 1));
            kernel.table.assign ((size_t) ((stretchedPhases + 1) * kernel.numTaps), 0.0f);

            for (int phase = 0; phase <= stretchedPhases; ++phase)
            {
                const auto frac = (double) phase / stretchedPhases;
                double sum = 0.0;
                std::vector<double> taps ((size_t) kernel.numTaps);

                for (int k = 0; k < kernel.numTaps; ++k)
                {
                    const auto d = ((double) (k - kernel.tapsBefore) - frac) / stretch;
                    const auto x = pi * cutoff * d;
                    const auto r = d / halfWidth;
                    const auto window =
                        std::abs (r) >= 1.0 ? 0.0 : besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
                    taps[(size_t) k] = (std::abs (x) < 1e-12 ? 1.0 : std::sin (x) / x) * window;
                    sum += taps[(size_t) k];
                }

                for (int k = 0; k < kernel.numTaps; ++k)
                    kernel.table[(size_t) (phase * kernel.numTaps + k)] = (float) (taps[(size_t) k] / sum);
            }
        }
    }
} // namespace sorvane
