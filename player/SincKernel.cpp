// SPDX-License-Identifier: GPL-3.0-or-later
#include "SincKernel.h"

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
    }
} // namespace sorvane
