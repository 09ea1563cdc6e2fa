// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportedInstrument.h"

#include "SourcePaths.h"

namespace sorvane
{
    void placePreset (ImportedInstrument& instrument,
                      const juce::File& start,
                      const juce::String& presetName,
                      const std::vector<std::vector<juce::File>>& groupFiles)
    {
        for (auto& files : groupFiles)
            for (auto& file : files)
                instrument.samples.addIfNotAlreadyThere (file);

        const auto folder = findCommonFolder (start, instrument.samples);
        instrument.presetFile = getNamedChild (folder, presetName + ".dspreset");

        for (size_t g = 0; g < instrument.groups.size() && g < groupFiles.size(); ++g)
            for (size_t s = 0; s < instrument.groups[g].samples.size() && s < groupFiles[g].size(); ++s)
                instrument.groups[g].samples[s].entry.fileName = getPathBelow (groupFiles[g][s], folder);
    }
} // namespace sorvane
