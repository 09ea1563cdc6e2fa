// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A Hydrogen drum kit (a folder with its drumkit.xml) as a preset: each instrument a group on the
// General MIDI key its name gives, its layers at the kit's velocities, its mute group a choke.

#include "ImportedInstrument.h"

namespace sorvane
{
    /** The groups a drumkit.xml's instruments make, each layer's file found through findSample,
        files in groupFiles as convertSfz leaves them.
    */
    ImportedInstrument convertHydrogenKit (const juce::XmlElement& drumkit,
                                           const SampleFinder& findSample,
                                           std::vector<std::vector<juce::File>>& groupFiles);

    /** Reads kitFolder/drumkit.xml (at most 4 MB, by the bounded reader) and its samples, none from
        outside kitFolder, and places the preset in kitFolder, named after it.
    */
    ImportedInstrument importHydrogenKit (const juce::File& kitFolder);
} // namespace sorvane
