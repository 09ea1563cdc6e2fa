#include "GeneratePreset.h"

#include "FolderOpener.h"

#include "MessageBoxes.h"

void generatePreset (juce::File folder, int startNote, juce::String templateText)
{
    const auto result = createPresetFile (folder, startNote, templateText);

    switch (result.outcome)
    {
        case GenerationResult::Outcome::noAudioFiles:
            showMessageBox (juce::AlertWindow::WarningIcon, "No audio files (WAV or AIF) found in this folder.");
            return;

        case GenerationResult::Outcome::noFolderName:
            showMessageBox (juce::AlertWindow::WarningIcon, "Could not make a preset in " + folder.getFullPathName() + ".\n\n" + "The top folder of a drive has no name to give its preset. Choose a folder inside it.");
            return;

        case GenerationResult::Outcome::readFailed:
            showMessageBox (juce::AlertWindow::WarningIcon, "Could not read the folder " + folder.getFullPathName() + ".\n\n" + result.failureReason + ".");
            break;

        case GenerationResult::Outcome::written:
            showMessageBox (juce::AlertWindow::InfoIcon, "Created preset with " + juce::String (result.numEntries) + " samples.");
            break;

        case GenerationResult::Outcome::writeFailed:
            showMessageBox (juce::AlertWindow::WarningIcon, "Could not write the preset file " + result.presetFile.getFullPathName() + ".\n\n" + result.failureReason + ".");
            break;
    }

    if (folder.isDirectory())
        if (const auto opened = openFolderInFileManager (folder); opened.failed())
            showMessageBox (juce::AlertWindow::WarningIcon, opened.getErrorMessage());
}
