// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sorvane Map's own boxes: asking before a preset is replaced, and what a library is to be.
#include "CreateAllRun.h"

#include "engine/FolderJob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** The title of Sorvane Map's boxes. */
    extern const char* const mapBoxTitle;

    /** What the replace box says of the preset that is there. */
    juce::String describeExistingPreset (const juce::File& presetFile, const ExistingPreset& existing);

    /** Asks whether to replace the preset that is there: true for Replace (Return), false for Keep
        (Escape, or the box closed). A key held down when it opens does not answer it.
    */
    bool askToReplacePreset (const juce::File& presetFile, const ExistingPreset& existing);

    /** Asks once, for Create all, what becomes of the presets that are there: Replace all
        (Return), Keep all (Escape, or the box closed) or Ask for each.
    */
    Replacements askHowToReplacePresets (const juce::Array<juce::File>& presetFiles);

    /** Says what Create all wrote and what it did not, each folder on a line of its own. */
    void showCreateAllSummary (const juce::String& outcomes);

    /** A folder whose preset the library box offers, and whether it is to be packed. */
    struct LibraryChoice
    {
        juce::File folder;
        bool chosen = true;
    };

    /** What the library box asks. */
    struct LibraryRequest
    {
        juce::File libraryFile;
        juce::String name, version;
        juce::File cover; ///< none where no cover image was given
        std::vector<LibraryChoice> folders; ///< the presets offered, each chosen or not
    };

    /** Asks for the library's file, name, version, an optional cover image and which presets it
        packs, starting from suggested, with the keyboard in its first field; nothing where it was
        cancelled. Return in a field makes the library, Escape cancels. Where a first try failed,
        why heads the box, which holds what was typed.
    */
    std::optional<LibraryRequest> askForLibrary (const LibraryRequest& suggested, const juce::String& why = {});
} // namespace sorvane
