// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An SFZ instrument as a preset: each region a sample line, its opcodes carried over where
// Decent Sampler has their like, and every other one named.

#include "ImportedInstrument.h"
#include "SfzFile.h"

namespace sorvane
{
    /** The groups an SFZ file's regions make, each sample found through findSample; the sample
        paths are left as found until placePreset names them, files in groupFiles.
    */
    ImportedInstrument convertSfz (const SfzFile& sfz,
                                   const SampleFinder& findSample,
                                   std::vector<std::vector<juce::File>>& groupFiles);

    /** Reads an .sfz file (its includes and samples never from above the folder that holds its
        own) and places the preset, named after it, in the nearest folder holding it and its samples.
    */
    ImportedInstrument importSfz (const juce::File& sfzFile);
} // namespace sorvane
