// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopListening.h"

#include "samplefile/SampleAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace sorvane
{
    namespace
    {
        constexpr double maxMeasuredLoopSeconds = 60.0, marginSeconds = 0.25;
        constexpr juce::int64 maxSearchedSamples = (juce::int64) 1 << 23;

        // The period of the pitch heard at the sample's start, which the search takes rather than
        // listening again; 0 where it has no clear one.
        double getPeriod (const std::optional<SamplePitch>& pitch, double rate)
        {
            if (! pitch.has_value())
                return 0;

            return rate / (440.0 * std::pow (2.0, (pitch->note + pitch->cents / 100.0 - 69.0) / 12.0));
        }

        LoopAudio viewOf (const std::vector<std::vector<float>>& channels, juce::int64 firstFrame)
        {
            LoopAudio audio;
            audio.firstFrame = firstFrame;
            audio.numFrames = channels.empty() ? 0 : (juce::int64) channels.front().size();

            for (auto& channel : channels)
                audio.channels.push_back (channel.data());

            return audio;
        }
    } // namespace

    LoopHearing hearLoops (juce::AudioFormatReader& reader, const FileNote& file, bool search)
    {
        LoopHearing hearing;
        const auto rate = reader.sampleRate;
        const auto numChannels = juce::jmax ((juce::int64) 1, (juce::int64) reader.numChannels);

        if (rate <= 0)
            return hearing;

        if (file.loop.has_value())
        {
            // The loop and a margin about it, enough for its ends to move a few periods.
            const LoopSpan loop { file.loop->start, file.loop->end, 0 };
            const auto margin = (juce::int64) (marginSeconds * rate);

            if ((double) loop.getLength() > maxMeasuredLoopSeconds * rate
                || (loop.getLength() + 2 * margin) * numChannels > maxSearchedSamples)
                return hearing;

            const auto first = juce::jmax ((juce::int64) 0, loop.start - margin);

            if (const auto channels = readChannels (reader, first, loop.end + margin + 1 - first))
            {
                const auto audio = viewOf (*channels, first);
                // The pitch heard at the start stands for the loop's, rather than listening again.
                const auto period = getPeriod (file.pitch, rate);
                hearing.seam = measureSeam (audio, loop, period);

                if (hearing.seam.has_value() && ! hearing.seam->isClean())
                    hearing.mend = mendLoop (audio, loop, rate, period);
            }

            return hearing;
        }

        // A file whose loop is left out or cannot be played is not given another.
        if (! search || file.loopLeftOut.has_value() || file.loopProblem.has_value())
            return hearing;

        hearing.searched = true;

        // No more than some 32 MB of samples, however many channels the file has.
        const auto searched =
            juce::jmin ((juce::int64) (maxLoopSearchSeconds * rate), maxSearchedSamples / numChannels);

        if (const auto channels = readChannels (reader, 0, searched))
            hearing.search = findLoop (viewOf (*channels, 0), rate, getPeriod (file.pitch, rate));
        else
            hearing.search = LoopSearch {};

        return hearing;
    }
} // namespace sorvane
