// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What of a preset goes into a library: the preset and the samples its lines name, each inside
// the preset's folder, so that a library never packs a file from outside the folders it holds.
#include "LibraryPackage.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    /** A preset's share of a library, or why it cannot go in. */
    struct PresetShare
    {
        std::optional<LibraryFolder> share;
        juce::String
            refusal; ///< what the preset names that keeps it out, such as "names ../a.wav, which is not a file in its folder"
    };

    /** The share of a preset that is written (or, where samplesAreThere is false, only planned)
        with the sample paths its lines give, below its folder: each must name a place inside the
        folder, and a file there where the samples are there.
    */
    PresetShare
        shareNewPreset (const juce::File& presetFile, const juce::StringArray& samplePaths, bool samplesAreThere);

    /** The share of a preset left as it is in folder: the samples its lines name now, each a file
        inside the folder.
    */
    PresetShare shareKeptPreset (const juce::File& folder, const juce::File& presetFile);
} // namespace sorvane
