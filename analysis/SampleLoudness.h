// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How loud a sample's audio is, for ordering the samples of one note into velocity layers.
#include <vector>

namespace sorvane
{
    /** A sample's loudness in dB from full scale: the RMS of its loud part (the 10 ms blocks
        within 30 dB of its loudest), and its peak. Silence is -200 dB.
    */
    struct SampleLoudness
    {
        double rmsDecibels = -200.0;
        double peakDecibels = -200.0;
    };

    /** Measures the audio, mixed to mono, at its rate; one pass, no allocation. */
    SampleLoudness measureLoudness (const std::vector<float>& mono, double sampleRate);
} // namespace sorvane
