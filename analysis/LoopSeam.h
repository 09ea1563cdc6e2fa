// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a sustain loop is heard as it wraps: the one measure of a seam that the loop finder,
// the check of a file's own loop, the tests and the benchmarks all share. Handed the audio as
// samples, never a file nor a reader.
#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** A sample's audio, channel by channel, as the measure and the finder read it: the frames from
        firstFrame of the file, numFrames of them in each channel.
    */
    struct LoopAudio
    {
        std::vector<const float*> channels;
        juce::int64 firstFrame = 0; ///< the file's frame that the first sample of each channel is
        juce::int64 numFrames = 0;

        /** True where the file's frames from first to last (included) are all here. */
        bool holds (juce::int64 first, juce::int64 last) const noexcept
        {
            return first >= firstFrame && last < firstFrame + numFrames && first <= last;
        }
    };

    /** A loop as a sampler plays it: its first and last frame (both included, as Decent Sampler
        counts) and the frames of an equal-power crossfade into its end, 0 for none.
    */
    struct LoopSpan
    {
        juce::int64 start = 0, end = 0;
        juce::int64 crossfade = 0;

        juce::int64 getLength() const noexcept { return end - start + 1; }
        bool operator== (const LoopSpan& other) const noexcept
        {
            return start == other.start && end == other.end && crossfade == other.crossfade;
        }
    };

    /** The limits a seam is held to, calibrated on the designers' own loops of a General MIDI bank
        and the same loops with their ends one frame off (docs/benchmarks.md, "Loop seams").
    */
    struct SeamLimits
    {
        /** The step across the seam (a few frames of what is played on either side of the wrap against
            what the file has there), as many times the sample's own movement from one frame to the
            next there: about how many frames out of phase the wrap is. Above it, the wrap is heard
            as a click...
        */
        static constexpr double step = 0.75;
        /** ...where the step is also this share of the level around the seam, so that a quiet or
            rough passage does not count a step it hides.
        */
        static constexpr double stepOfLevel = 0.02;
        /** The level of the last period from the first's, in decibels, beyond which the wrap is a
            jump in loudness.
        */
        static constexpr double levelDecibels = 3.0;
        /** How far apart the spectra of the last and first periods may lie (0 alike, 1 nothing in
            common) before the wrap is a change of colour.
        */
        static constexpr double spectrum = 0.2;
    };

    /** What the measure finds of one seam: each figure the worst of the channels. */
    struct SeamMeasure
    {
        double step = 0; ///< the step across the seam, as many times the sample's own frame-to-frame movement around it
        double stepOfLevel = 0; ///< the same step as a share of the level around the seam
        double levelDecibels = 0; ///< how far the level of the last period lies from the first's
        double spectrum = 0; ///< how far apart the spectra of the last and first periods lie, 0 to 1

        /** True where the step across the seam is heard as a click. */
        bool clicks() const noexcept { return step > SeamLimits::step && stepOfLevel > SeamLimits::stepOfLevel; }

        /** How near the step comes to a click: above 1 where it clicks by both of its limits. */
        double getClickScore() const noexcept
        {
            return juce::jmin (step / SeamLimits::step, stepOfLevel / SeamLimits::stepOfLevel);
        }

        /** True where the seam is heard neither as a click nor as a jump in level or colour. */
        bool isClean() const noexcept
        {
            return ! clicks() && std::abs (levelDecibels) <= SeamLimits::levelDecibels
                   && spectrum <= SeamLimits::spectrum;
        }
    };

    /** The seam of the loop (its crossfade not counted) in the audio, which must hold the whole
        loop: what is played on either side of the wrap is the loop's own last and first frames.
        periodFrames is the period of the pitch heard, or 0 where it has none. Nothing where the
        audio does not hold the loop or the loop is shorter than a few frames.
    */
    std::optional<SeamMeasure> measureSeam (const LoopAudio& audio, LoopSpan loop, double periodFrames);

    /** The step across the seam alone (SeamMeasure's step and stepOfLevel, the rest left at
        nothing), for a search that tries many seams.
    */
    std::optional<SeamMeasure> measureSeamStep (const LoopAudio& audio, LoopSpan loop, double periodFrames);
} // namespace sorvane
