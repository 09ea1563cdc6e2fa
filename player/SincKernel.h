// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The band-limited interpolator the voices read their samples through: a Kaiser-windowed sinc of
// sixteen taps, cut off just below the source's Nyquist frequency, tabled at 512 fractions of a
// frame and interpolated between them. The framework's WindowedSincInterpolator takes 200 taps a
// frame and a stream with no loops; this one is read at any position, as a voice wraps its loop.
// A voice read faster than its frames widens the kernel by its step (up to two octaves), so that
// the cutoff follows the output's Nyquist frequency rather than the source's.
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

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

        /** How far a voice read faster than its frames widens the kernel at most: two octaves,
            in semitones' steps.
        */
        static constexpr int numWidenings = 24;
        static constexpr int maxStretchedTaps = 64;
        static constexpr int stretchedPhases = 256;

        /** The widening for a voice read step frames an output frame: 0 (none) at or below one, else
            the least of the semitones' steps at or above the step, so that the cutoff is at or
            below the output's Nyquist frequency.
        */
        static int wideningFor (double step) noexcept
        {
            if (step <= 1.0 + 1e-9)
                return 0;

            const auto steps = (int) std::ceil (12.0 * std::log2 (step) - 1e-6);
            return steps < 1 ? 1 : (steps > numWidenings ? numWidenings : steps);
        }

        /** For a widening above 0: the number of taps, and the first's frame against the one the
            position is in.
        */
        int getNumTaps (int widening) const noexcept { return widened[(std::size_t) widening - 1].numTaps; }
        int getFirstOffset (int widening) const noexcept { return -widened[(std::size_t) widening - 1].tapsBefore; }

        /** The widened kernel's taps for a position frac (0 to 1) past a frame. */
        void makeWidenedTaps (int widening, float frac, float* taps) const noexcept
        {
            const auto& kernel = widened[(std::size_t) widening - 1];
            const auto scaled = frac * (float) stretchedPhases;
            auto phase = (int) scaled;
            phase = phase < 0 ? 0 : (phase >= stretchedPhases ? stretchedPhases - 1 : phase);
            const auto t = scaled - (float) phase;
            const auto* a = kernel.table.data() + (std::size_t) (phase * kernel.numTaps);
            const auto* b = a + kernel.numTaps;

            for (int k = 0; k < kernel.numTaps; ++k)
                taps[k] = a[k] + t * (b[k] - a[k]);
        }

    private:
        SincKernel();

        struct Widened
        {
            int numTaps = 0, tapsBefore = 0;
            std::vector<float> table; ///< stretchedPhases + 1 rows of numTaps
        };

        std::array<std::array<float, numTaps>, numPhases + 1> table;
        std::array<Widened, numWidenings> widened;
    };
} // namespace sorvane
