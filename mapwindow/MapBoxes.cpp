// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapBoxes.h"

#include "desktop/HeldKeys.h"
#include "desktop/MessageBoxes.h"

namespace sorvane
{
    const char* const mapBoxTitle = "Sorvane Map";

    juce::String describeExistingPreset (const juce::File& presetFile, const ExistingPreset& existing)
    {
        return presetFile.getFullPathName() + " is there already: " + juce::String (existing.numSamples)
               + (existing.numSamples == 1 ? " sample" : " samples") + ", last changed "
               + existing.modified.formatted ("%Y-%m-%d %H:%M") + ".\n\nReplace it?";
    }

    /** Runs a box with every child's keys filtered, so that the key that opened it does not close it. */
    static int runFiltered (juce::AlertWindow& box)
    {
        hideTooltips();
        HeldKeyFilter heldKeys;
        heldKeys.takeKeysHeldNow();
        box.addKeyListener (&heldKeys);

        for (auto* child : box.getChildren())
            child->addKeyListener (&heldKeys);

        const auto result = box.runModalLoop();

        for (auto* child : box.getChildren())
            child->removeKeyListener (&heldKeys);

        box.removeKeyListener (&heldKeys);
        return result;
    }

    bool askToReplacePreset (const juce::File& presetFile, const ExistingPreset& existing)
    {
        juce::AlertWindow box (
            mapBoxTitle, describeExistingPreset (presetFile, existing), juce::MessageBoxIconType::QuestionIcon);
        box.addButton ("Replace", 1, juce::KeyPress (juce::KeyPress::returnKey));
        box.addButton ("Keep", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        return runFiltered (box) == 1;
    }

    std::optional<LibraryRequest> askForLibrary (const LibraryRequest& suggested)
    {
        juce::AlertWindow box (mapBoxTitle,
                               "Make a Decent Sampler library of the presets written here.",
                               juce::MessageBoxIconType::NoIcon);
        box.addTextEditor ("file", suggested.libraryFile.getFullPathName(), "Library file (.dslibrary):");
        box.addTextEditor ("name", suggested.name, "Name:");
        box.addTextEditor ("version", suggested.version, "Version (major.minor.patch):");
        box.addTextEditor ("cover",
                           suggested.cover == juce::File() ? juce::String() : suggested.cover.getFullPathName(),
                           "Cover image, PNG or JPEG (optional, a full path):");
        box.addButton ("Make library", 1, juce::KeyPress (juce::KeyPress::returnKey));
        box.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // A field takes Return and Escape for itself: here they answer the box.
        for (auto* name : { "file", "name", "version", "cover" })
        {
            auto* editor = box.getTextEditor (name);
            editor->onReturnKey = [&box] { box.exitModalState (1); };
            editor->onEscapeKey = [&box] { box.exitModalState (0); };
        }

        if (runFiltered (box) != 1)
            return std::nullopt;

        LibraryRequest request;
        const auto path = box.getTextEditorContents ("file").trim();
        request.libraryFile = juce::File::isAbsolutePath (path) ? juce::File (path) : suggested.libraryFile;
        request.name = box.getTextEditorContents ("name").trim();
        request.version = box.getTextEditorContents ("version").trim();
        const auto cover = box.getTextEditorContents ("cover").trim();

        if (cover.isNotEmpty())
            request.cover =
                juce::File::isAbsolutePath (cover) ? juce::File (cover) : request.libraryFile.getSiblingFile (cover);

        return request;
    }
} // namespace sorvane
