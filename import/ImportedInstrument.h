// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an instrument from another format becomes: the preset's groups and where it goes, the
// samples it names, what was not carried over and what keeps it from being written.

#include "SourcePaths.h"

#include "preset/InstrumentDocument.h"

#include <functional>
#include <utility>

namespace sorvane
{
    struct ImportedInstrument
    {
        juce::File presetFile; ///< where the preset goes; its folder holds every sample named
        std::vector<InstrumentGroup> groups; ///< the sample paths below the preset's folder, with '/'
        juce::Array<juce::File> samples; ///< each file the lines name, once, in the order first named
        juce::StringArray notices; ///< what was not carried over, a line each
        juce::StringArray problems; ///< what keeps the preset from being written, a line each
        std::pair<int, int> fontPreset { -1, -1 }; ///< a SoundFont preset's bank and program; -1 for other sources
        juce::Array<juce::File> includes; ///< the files an SFZ file's #include lines read
    };

    /** Finds a path the instrument names, as findSourcePath does. */
    using SampleFinder = std::function<SourcePath (const juce::String& path)>;

    /** Puts the preset in the nearest folder that holds start and every sample, naming the samples
        below it, and keeps each sample once in samples.
    */
    void placePreset (ImportedInstrument& instrument,
                      const juce::File& start,
                      const juce::String& presetName,
                      const std::vector<std::vector<juce::File>>& groupFiles);
} // namespace sorvane
