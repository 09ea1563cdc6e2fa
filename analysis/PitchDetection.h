// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Listening to a sample for the note it sounds, with aubio's pitch detection: the audio is the
// arbiter of every root that the mapping is given, and maps the samples that carry no note at
// all. It is handed the audio as samples, never a file nor a reader, so that the decoding stays
// with the sample file's reader. GUI-free; the dialog's window does not link it.
#include "SamplePitch.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** The settings the detection runs with; the defaults are what sorvane-batch uses. */
    struct PitchDetectionSettings
    {
        const char* method = "yinfast"; ///< one of aubio's: yin, yinfft, yinfast, mcomb, fcomb, schmitt, specacf
        double minConfidence = 0.8; ///< a frame below this confidence has no pitch
        double minAgreement =
            0.75; ///< the share of pitched frames that must lie within half a semitone of their median
    };

    /** The pitch of mono audio: the median of the frames that aubio finds pitched with confidence,
    once there is at least a tenth of a second of them and most agree; otherwise nothing. That
    pitch is then checked against the spectrum of the whole window (aubio's transform): an octave
    up where only its even multiples sound, and the fundamental fitted from the partials, which a
    string's stiffness stretches sharp of the harmonics.
*/
    std::optional<SamplePitch> detectPitch (const float* samples,
                                            int numSamples,
                                            double sampleRate,
                                            const PitchDetectionSettings& settings = {});

    /** What listening to a sample's audio found: its pitch, where it has a clear one, and whether
        there was anything to hear at all.
    */
    struct Hearing
    {
        std::optional<SamplePitch> pitch;
        bool silent = true; ///< nothing in the window read comes within 60 dB of full scale
    };

    /** How many frames from a sample's start listening takes at the rate: the attack and a window
        after it (at most about two and a half seconds, whatever the file's length), or nothing
        where the detection does not take the rate.
    */
    std::optional<juce::int64> getFramesHeard (double sampleRate);

    /** Listening to a sample's start, mixed to mono (as many frames as getFramesHeard gives, or
        fewer where the sample is shorter): the pitch of a window after the attack, through
        detectPitch, and whether the audio is silent.
    */
    Hearing
        listenToStart (const std::vector<float>& mono, double sampleRate, const PitchDetectionSettings& settings = {});
} // namespace sorvane
