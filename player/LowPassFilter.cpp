// SPDX-License-Identifier: GPL-3.0-or-later
#include "LowPassFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace sorvane
{
    LowPassCoefficients LowPassCoefficients::make (const LowPassEffect& effect, double sampleRate) noexcept
    {
        constexpr double pi = 3.14159265358979323846;
        // Past 0.49 of the rate the bilinear transform's poles come too near the unit circle's
        // edge to stay stable in single precision; a Q below 0.025 is as flat as the filter gets.
        const auto frequency = std::clamp (effect.frequency, 1.0, 0.49 * sampleRate);
        const auto omega = 2.0 * pi * frequency / sampleRate;
        LowPassCoefficients c;

        if (effect.singlePole)
        {
            // One pole by the impulse invariance of an RC low-pass: y = (1 - p) x + p y1.
            const auto p = std::exp (-omega);
            c.b0 = (float) (1.0 - p);
            c.a1 = (float) -p;
            return c;
        }

        const auto q = std::max (0.025, effect.resonance);
        const auto alpha = std::sin (omega) / (2.0 * q);
        const auto cosine = std::cos (omega);
        const auto a0 = 1.0 + alpha;
        c.b1 = (float) ((1.0 - cosine) / a0);
        c.b0 = c.b2 = (float) ((1.0 - cosine) / 2.0 / a0);
        c.a1 = (float) (-2.0 * cosine / a0);
        c.a2 = (float) ((1.0 - alpha) / a0);
        return c;
    }

    double LowPassCoefficients::getMagnitude (double frequency, double sampleRate) const noexcept
    {
        constexpr double pi = 3.14159265358979323846;
        const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
        const auto z2 = z1 * z1;
        const auto numerator = (double) b0 + (double) b1 * z1 + (double) b2 * z2;
        const auto denominator = 1.0 + (double) a1 * z1 + (double) a2 * z2;
        return std::abs (numerator / denominator);
    }
} // namespace sorvane
