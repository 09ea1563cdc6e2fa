// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExistingPreset.h"

#include <functional>

namespace sorvane
{
    std::optional<ExistingPreset> findExistingPreset (const juce::File& presetFile)
    {
        if (! presetFile.existsAsFile())
            return {};

        ExistingPreset existing;
        existing.modified = presetFile.getLastModificationTime();

        // Preset files are small; a line per sample, as Decent Sampler's editor and this program
        // write them, or several on a line.
        const auto text = presetFile.loadFileAsString();

        for (auto at = text.indexOf ("<sample "); at >= 0; at = text.indexOf (at + 1, "<sample "))
            ++existing.numSamples;

        // The groups hold the lines, at whatever depth a preset's author put them.
        const std::function<void (const juce::XmlElement&)> addPaths = [&] (const juce::XmlElement& element)
        {
            if (element.hasTagName ("sample") && element.hasAttribute ("path"))
                existing.samplePaths.addIfNotAlreadyThere (element.getStringAttribute ("path"));

            for (auto* child : element.getChildIterator())
                addPaths (*child);
        };

        if (const auto xml = juce::parseXML (text))
            addPaths (*xml);

        return existing;
    }
} // namespace sorvane
