// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportedInstrument.h"

#include "SourcePaths.h"

#include <set>

namespace sorvane
{
    void placePreset (ImportedInstrument& instrument,
                      const juce::File& start,
                      const juce::String& presetName,
                      const std::vector<std::vector<juce::File>>& groupFiles)
    {
        // Each once, in the order first named, found among thousands without a search of the list.
        std::set<juce::File> named (instrument.samples.begin(), instrument.samples.end());

        for (auto& files : groupFiles)
            for (auto& file : files)
                if (named.insert (file).second)
                    instrument.samples.add (file);

        const auto folder = findCommonFolder (start, instrument.samples);
        instrument.presetFile = getNamedChild (folder, presetName + ".dspreset");

        for (size_t g = 0; g < instrument.groups.size() && g < groupFiles.size(); ++g)
            for (size_t s = 0; s < instrument.groups[g].samples.size() && s < groupFiles[g].size(); ++s)
                instrument.groups[g].samples[s].entry.fileName = getPathBelow (groupFiles[g][s], folder);
    }
} // namespace sorvane
