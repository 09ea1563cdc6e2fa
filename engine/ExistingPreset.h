// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a preset that is there already holds, for a box that asks before replacing it and for a
// library that packs a preset left as it is.
#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    /** A preset that is there already, as a box asking to replace it names it. */
    struct ExistingPreset
    {
        int numSamples = 0; ///< its <sample> lines
        juce::Time modified;
        /** What the <sample> lines' paths name, each once, in the order first named; none where
            the preset is not XML.
        */
        juce::StringArray samplePaths;
    };

    /** What the preset file holds now, or nothing where there is none (or it is not a file). */
    std::optional<ExistingPreset> findExistingPreset (const juce::File& presetFile);
} // namespace sorvane
