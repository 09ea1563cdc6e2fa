// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A preset played into memory, as the audio device would hear it, and written as a WAV file:
// the same player and block function, with the streamer waited for between blocks.
#include "PresetReading.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** A note held from the render's start for its seconds, then released. */
    struct RenderedNote
    {
        int note = 60;
        int velocity = 127;
        double seconds = 1.0;
    };

    struct RenderRequest
    {
        std::vector<RenderedNote> notes;
        std::optional<double> release; ///< seconds after the last release; none: until every voice ends
        std::optional<double> rate; ///< the output's rate; none: that of most of the zones' samples
        int blockSize = 512;
        static constexpr double maxReleaseSeconds = 60.0; ///< how long a voice may ring on, at most
    };

    struct RenderResult
    {
        juce::AudioBuffer<float> audio; ///< two channels
        double sampleRate = 0;
        juce::StringArray problems; ///< the samples that could not be played, and why
    };

    RenderResult renderPreset (const PresetReading& reading, const RenderRequest& request);

    /** Writes the audio as a stereo WAV file of 32-bit floating point, which a chord louder than
        full scale does not clip, through the safe writer.
    */
    juce::Result writeRenderedWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace sorvane
