/*
 * Creates a preset from a folder of samples, tells the user the outcome in a message box and then
 * opens the folder; the caller gets no result back.
 */
#include "PresetGenerator.h"

#include "FolderOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

void generatePreset (juce::File folder, int startNote, juce::String templateText)
{
    const auto result = createPresetFile (folder, startNote, templateText);

    switch (result.outcome)
    {
        // The one outcome that returns instead of breaking, so the folder is not opened after it.
        case GenerationResult::Outcome::noAudioFiles:
            juce::AlertWindow::showMessageBox (juce::AlertWindow::WarningIcon, "Sorvane", "No audio files (WAV or AIF) found in this folder.", {}, nullptr);
            return;

        case GenerationResult::Outcome::written:
            juce::AlertWindow::showMessageBox (juce::AlertWindow::InfoIcon, "Sorvane", "Created preset with " + juce::String (result.numEntries) + " samples.", {}, nullptr);
            break;

        case GenerationResult::Outcome::writeFailed:
            juce::AlertWindow::showMessageBox (juce::AlertWindow::WarningIcon, "Sorvane", "Could not write the preset file " + result.presetFile.getFullPathName() + ".\n\n" + result.failureReason + ".", {}, nullptr);
            break;
    }

    // Reached after a failed write as well as a successful one; a path that is not an existing
    // directory is skipped without a message.
    if (folder.isDirectory())
        openFolderInFileManager (folder);
}
