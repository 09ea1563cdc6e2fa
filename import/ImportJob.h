// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One source's import, as every front end makes it: what kind of instrument it is, read into a
// preset, and the preset written by the rules folders follow (engine/Replacement, the safe
// writer), with the one outcome a front end shows.

#include "ImportedInstrument.h"
#include "SoundFontImport.h"

#include "engine/Replacement.h"

namespace sorvane
{
    enum class SourceKind
    {
        hydrogenKit, ///< a folder with a drumkit.xml
        hydrogenArchive, ///< a .h2drumkit file
        sfz,
        soundFont,
        unknown
    };

    /** What a source is, from its name and, for a folder, its drumkit.xml. */
    SourceKind getSourceKind (const juce::File& source);

    struct ImportOutcome
    {
        enum class Kind
        {
            written, ///< the preset (and, with an output folder, its samples) written
            planned, ///< what would be written, with nothing written
            keptExisting, ///< a preset is there and was left as it is
            failed ///< nothing written: problems says why
        };

        Kind kind = Kind::failed;
        ImportedInstrument instrument;
        juce::File presetFile; ///< where the preset was (or would be) written
        juce::File backupFile; ///< where the preset replaced was kept; none otherwise
        juce::File unpackedKit; ///< the folder an archive was (or would be) unpacked to
        int numEntries = 0;
    };

    /** Reads source and writes its preset as policy asks: beside its samples, or, given an output
        folder, there with a copy of every sample below it as the preset names it.
    */
    ImportOutcome importSource (const juce::File& source, const juce::File& outputFolder, WritingPolicy policy);

    /** Reads source as importSource does, but a SoundFont gives an outcome for each of its presets
        chosen (every one where none is), in a folder named after it beside it or in the output
        folder, with the samples they play in its Samples folder, each written once; and a failed
        outcome for each preset chosen that it does not have. A plan of a SoundFont, which can hold
        thousands of presets, stops once stop (where given) is set, with no outcome.
    */
    std::vector<ImportOutcome> importSourcePresets (const juce::File& source,
                                                    const juce::File& outputFolder,
                                                    WritingPolicy policy,
                                                    const std::vector<PresetNumber>& chosen,
                                                    const std::atomic<bool>* stop = nullptr);
} // namespace sorvane
