// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The band-limited interpolator the voices read their samples through: a Kaiser-windowed sinc of
// sixteen taps, cut off just below the source's Nyquist frequency, tabled at 512 fractions of a
// frame and interpolated between them. The framework's WindowedSincInterpolator takes 200 taps a
// frame and a stream with no loops; this one is read at any position, as a voice wraps its loop.
#include <array>
#include <cstddef>

namespace sorvane
{
    class SincKernel
    {
    public:
        static constexpr int numTaps = 16;
        static constexpr int tapsBefore = 7; ///< the taps before the frame the position is in
        static constexpr int numPhases = 512;

        /** The one table, made on first use. */
        static const SincKernel& get();

        /** The taps for a position frac (0 to 1) past a frame, for frames -7 to 8 around it. */
        void makeTaps (float frac, float* taps) const noexcept
        {
            const auto scaled = frac * (float) numPhases;
            auto phase = (int) scaled;
            phase = phase < 0 ? 0 : (phase >= numPhases ? numPhases - 1 : phase);
            const auto t = scaled - (float) phase;
            const auto* a = table[(std::size_t) phase].data();
            const auto* b = table[(std::size_t) phase + 1].data();

            for (int k = 0; k < numTaps; ++k)
                taps[k] = a[k] + t * (b[k] - a[k]);
        }

    private:
        SincKernel();
        std::array<std::array<float, numTaps>, numPhases + 1> table;
    };
} // namespace sorvane
