// SPDX-License-Identifier: GPL-3.0-or-later
// The window's half of making a preset without the window: createPresetFile, as Create calls it,
// in a process of its own, so that the fault library can stand in front of its system calls.
// Prints the outcome and the reason on standard error, as the window's box would tell them.
// Usage: GenerateOnce <folder>
// Exit status: 0 when the preset was written, 1 otherwise, 2 for bad usage.
#include "engine/FolderJob.h"
#include "preset/PresetTemplate.h"

#include <iostream>

using namespace sorvane;

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: GenerateOnce <folder>\n";
        return 2;
    }

    const auto folder = juce::File (juce::String::fromUTF8 (argv[1]));
    const auto result = createPresetFile (folder, 60, presetTemplateText);

    switch (result.kind)
    {
        case FolderOutcome::Kind::written:
            std::cerr << "written " << result.presetFile.getFullPathName() << ": " << result.numEntries << " samples\n";
            return 0;
        case FolderOutcome::Kind::noAudioFiles:
        case FolderOutcome::Kind::openFailed:
            std::cerr << "no audio files " << folder.getFullPathName() << ": " << result.failureReason << "\n";
            return 1;
        case FolderOutcome::Kind::readFailed:
            std::cerr << "could not read the folder " << folder.getFullPathName() << ": " << result.failureReason
                      << "\n";
            return 1;
        case FolderOutcome::Kind::noFolderName:
            std::cerr << "no name " << folder.getFullPathName() << ": the top folder of a drive\n";
            return 1;
        case FolderOutcome::Kind::writeFailed:
            std::cerr << "could not write the preset file " << result.presetFile.getFullPathName() << ": "
                      << result.failureReason << "\n";
            return 1;
        case FolderOutcome::Kind::planned:
        case FolderOutcome::Kind::problems:
        case FolderOutcome::Kind::keptExisting:
        case FolderOutcome::Kind::backupFailed:
            std::cerr << "neither plans only, maps nor keeps, yet came back so: " << folder.getFullPathName() << "\n";
            return 1;
    }

    return 1;
}
