// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding a sustain loop in a sample that has none, and a clean seam near a loop that clicks: in
// whole periods of the pitch heard, both ends on zero crossings and matched by the waveform over
// several periods, every channel at once, held to the one measure of a seam (LoopSeam).
#include "LoopSeam.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    /** What a search for a loop found, or why it found none. */
    struct LoopSearch
    {
        enum class Outcome
        {
            found,
            silent, ///< nothing to hear
            decays, ///< its level never settles after the attack: a pluck, a drum, a decay
            tooShort ///< it settles, but holds its level for less than a loop needs
        };

        Outcome outcome = Outcome::silent;
        LoopSpan loop; ///< where found: in whole periods, with a crossfade where its seam is not clean
        SeamMeasure seam; ///< where found: the seam without the crossfade
        double periodFrames = 0; ///< the period of the pitch heard, or 0 where it has none
    };

    /** A loop in the sustain of the audio (the whole sample from its first frame): after the
        attack has settled and before the level falls from where it settled, as long as the
        sustain allows and at least a quarter of a second or ten periods. periodFrames is the period
        of the pitch heard already, or 0 to hear it here.
    */
    LoopSearch findLoop (const LoopAudio& audio, double sampleRate, double periodFrames = 0);

    /** A loop mended: its ends moved, or a crossfade added where no clean seam is near. */
    struct LoopMend
    {
        LoopSpan loop;
        bool moved = false; ///< true where the ends moved; false where it is crossfaded instead
        SeamMeasure seam; ///< of the mended loop, without a crossfade
    };

    /** The nearest clean seam to the loop's, its ends moved by no more than three periods of the
        pitch heard and placed on zero crossings; or, where there is none, the loop as it is with a
        crossfade. periodFrames is the period heard, or 0 to hear it here.
    */
    LoopMend mendLoop (const LoopAudio& audio, LoopSpan loop, double sampleRate, double periodFrames = 0);

    /** The end nearest the frame (the last frame the loop is to play) whose seam with the loop's
        start is clean, within two periods of it, before a frame where the audio passes the loop
        start's level the same way, as a drag of the loop's end snaps; nothing where none is.
    */
    std::optional<juce::int64>
        findNearestCleanEnd (const LoopAudio& audio, LoopSpan loop, juce::int64 frame, double periodFrames);

    /** The start nearest the frame (the first frame the loop is to play) whose seam with the loop's
        end is clean, within two periods of it, where the audio passes the level of the frame after
        the loop's end the same way, as a drag of the loop's start snaps; nothing where none is.
    */
    std::optional<juce::int64>
        findNearestCleanStart (const LoopAudio& audio, LoopSpan loop, juce::int64 frame, double periodFrames);

    /** The period in frames of the pitch the audio sounds from frame first for up to two seconds,
        or 0 where it has no clear pitch.
    */
    double hearPeriod (const LoopAudio& audio, juce::int64 first, juce::int64 last, double sampleRate);
} // namespace sorvane
