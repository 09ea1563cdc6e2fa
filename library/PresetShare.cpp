// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetShare.h"

#include "engine/ExistingPreset.h"

namespace sorvane
{
    namespace
    {
        PresetShare share (const juce::File& folder,
                           const juce::File& presetFile,
                           const juce::StringArray& samplePaths,
                           bool samplesAreThere)
        {
            LibraryFolder packed { folder, presetFile, {} };

            for (auto& samplePath : samplePaths)
            {
                const auto sample = folder.getChildFile (samplePath);

                if (! sample.isAChildOf (folder) || (samplesAreThere && ! sample.existsAsFile()))
                    return { {}, "names " + samplePath + ", which is not a file in its folder" };

                packed.sampleFileNames.add (samplePath);
            }

            return { std::move (packed), {} };
        }
    } // namespace

    PresetShare
        shareNewPreset (const juce::File& presetFile, const juce::StringArray& samplePaths, bool samplesAreThere)
    {
        return share (presetFile.getParentDirectory(), presetFile, samplePaths, samplesAreThere);
    }

    PresetShare shareKeptPreset (const juce::File& folder, const juce::File& presetFile)
    {
        const auto existing = findExistingPreset (presetFile);

        if (! existing.has_value() || existing->samplePaths.isEmpty())
            return { {}, "names no sample that could be read" };

        return share (folder, presetFile, existing->samplePaths, true);
    }
} // namespace sorvane
