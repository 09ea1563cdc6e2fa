// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneratePreset.h"

#include "FolderOpener.h"

#include "desktop/MessageBoxes.h"

namespace sorvane
{
    void generatePreset (juce::File folder, int startNote, juce::String templateText)
    {
        const auto result = sorvane::createPresetFile (folder, startNote, templateText);

        switch (result.kind)
        {
            // A folder that cannot be opened shows no samples either, as the system's folder panel would.
            case sorvane::FolderOutcome::Kind::noAudioFiles:
            case sorvane::FolderOutcome::Kind::openFailed:
                showMessageBox (juce::AlertWindow::WarningIcon, "No audio files (WAV or AIF) found in this folder.");
                return;

            case sorvane::FolderOutcome::Kind::noFolderName:
                showMessageBox (
                    juce::AlertWindow::WarningIcon,
                    "Could not make a preset in " + folder.getFullPathName() + ".\n\n"
                        + "The top folder of a drive has no name to give its preset. Choose a folder inside it.");
                return;

            case sorvane::FolderOutcome::Kind::readFailed:
                showMessageBox (juce::AlertWindow::WarningIcon,
                                "Could not read the folder " + folder.getFullPathName() + ".\n\n" + result.failureReason
                                    + ".");
                break;

            case sorvane::FolderOutcome::Kind::written:
                showMessageBox (juce::AlertWindow::InfoIcon,
                                "Created preset with " + juce::String (result.numEntries) + " samples.");
                break;

            case sorvane::FolderOutcome::Kind::writeFailed:
                showMessageBox (juce::AlertWindow::WarningIcon,
                                "Could not write the preset file " + result.presetFile.getFullPathName() + ".\n\n"
                                    + result.failureReason + ".");
                break;

            // The window's Create neither only plans, maps nor keeps an existing preset, so none of
            // these comes back to it.
            case sorvane::FolderOutcome::Kind::planned:
            case sorvane::FolderOutcome::Kind::problems:
            case sorvane::FolderOutcome::Kind::keptExisting:
            case sorvane::FolderOutcome::Kind::backupFailed:
                jassertfalse;
                return;
        }

        if (folder.isDirectory())
            if (const auto opened = openFolderInFileManager (folder); opened.failed())
                showMessageBox (juce::AlertWindow::WarningIcon, opened.getErrorMessage());
    }
} // namespace sorvane
