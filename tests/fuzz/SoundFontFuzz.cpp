// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a SoundFont 2 file. No reading may end other than with an answer, nor read
// outside the bytes (AddressSanitizer sees to that): every zone names a sample there, with keys
// and velocities from 0 to 127 and low below high; every sample line's loop and start lie inside
// its sample; and each sample's WAV file holds as many frames as the sample has.
//
// Input: the bytes of the file.
#include "FuzzChecks.h"

#include "import/SoundFontImport.h"

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto shown = showBytes (bytes.substr (0, 400));
    const auto font = readSoundFont (bytes.data(), bytes.size());

    if (font.error.isNotEmpty())
    {
        FUZZ_CHECK (font.presets.empty(), shown);
        return 0;
    }

    FUZZ_CHECK (font.smplOffset + 2 * font.numFrames <= size, shown);

    for (auto& preset : font.presets)
        for (auto& region : preset.regions)
        {
            FUZZ_CHECK (region.sample >= 0 && (size_t) region.sample < font.samples.size(), shown);
            FUZZ_CHECK (0 <= region.loKey && region.loKey <= region.hiKey && region.hiKey <= 127, shown);
            FUZZ_CHECK (0 <= region.loVel && region.loVel <= region.hiVel && region.hiVel <= 127, shown);
            FUZZ_CHECK (font.samples[(size_t) region.sample].end <= font.numFrames, shown);
        }

    const auto plan = planSoundFont (font, juce::File ("/nonexistent-sorvane-fuzz/font"), {});

    for (auto& preset : plan.presets)
        for (auto& group : preset.groups)
            for (auto& line : group.samples)
            {
                const auto& entry = line.entry;

                for (auto note : { entry.loNote, entry.hiNote, entry.rootNote, entry.loVel, entry.hiVel })
                    FUZZ_CHECK (note >= 0 && note <= 127, shown);

                FUZZ_CHECK (! entry.loop.has_value() || (entry.loop->start >= 0 && entry.loop->start < entry.loop->end),
                            shown);
                FUZZ_CHECK (! entry.start.has_value() || *entry.start >= 0, shown);
                FUZZ_CHECK (entry.pan >= -100 && entry.pan <= 100, shown);
            }

    // Only the first few samples are written, so that one input stays quick.
    for (size_t i = 0; i < plan.samples.size() && i < 4; ++i)
    {
        const auto& sample = font.samples[(size_t) plan.samples[i].second];
        const auto wav = makeSampleWav (font, bytes.data(), bytes.size(), sample);
        const auto frameBytes = (size_t) (sample.end - sample.start) * (font.sm24Offset != 0 ? 3 : 2);
        FUZZ_CHECK (wav.getSize() >= 44 + frameBytes && wav.getSize() <= 44 + frameBytes + 1 + 68, shown);

        if (const auto loop = getSampleLoop (sample))
            FUZZ_CHECK (loop->end < (juce::int64) (sample.end - sample.start), shown);
    }

    return 0;
}
