// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A SoundFont's presets as presets, one each, and its samples as WAV files the presets share: each
// combined zone a sample line, its generators carried over where Decent Sampler has their like,
// and every other one named.

#include "ImportedInstrument.h"
#include "SoundFont.h"

#include <atomic>

namespace sorvane
{
    /** A preset chosen by its bank and program. */
    struct PresetNumber
    {
        int bank = 0, program = 0;
    };

    struct SoundFontPlan
    {
        std::vector<ImportedInstrument> presets; ///< each with its file in the folder, its samples in samples
        std::vector<std::pair<juce::File, int>> samples; ///< each WAV file to write and the font's sample it holds
    };

    /** The presets chosen (every one where none is) as files in folder, their samples in its
        Samples folder, each written once. Where stop is given, it is looked at before each preset:
        once it is set, the plan holds the presets planned so far.
    */
    SoundFontPlan planSoundFont (const SoundFont& font,
                                 const juce::File& folder,
                                 const std::vector<PresetNumber>& chosen,
                                 const std::atomic<bool>* stop = nullptr);

    /** The loop a sample's own header gives, as frames from its start with the end included; none
        where it gives none that lies inside the sample.
    */
    std::optional<SampleLoop> getSampleLoop (const SoundFontSample& sample);

    /** Writes the font's sample to out as a mono WAV file: 24-bit where the font has the low bytes,
        16-bit otherwise, its root and loop in a smpl chunk. False where the stream refused a write.
    */
    bool writeSampleWav (const SoundFont& font,
                         const void* data,
                         size_t size,
                         const SoundFontSample& sample,
                         juce::OutputStream& out);

    /** The file writeSampleWav writes, as bytes. */
    juce::MemoryBlock
        makeSampleWav (const SoundFont& font, const void* data, size_t size, const SoundFontSample& sample);
} // namespace sorvane
