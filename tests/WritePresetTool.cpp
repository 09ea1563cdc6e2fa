// Writes the preset for one folder as Create does, without a window or a message box, and says
// what happened: the tool with which the Linux and the Windows builds' bytes are compared.
// Usage: SorvaneWritePreset <folder> <start note>

#include "preset/PresetGenerator.h"
#include "preset/PresetTemplate.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: SorvaneWritePreset <folder> <start note>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const auto result = createPresetFile (folder, juce::String (argv[2]).getIntValue(), presetTemplateText);

    switch (result.outcome)
    {
        case GenerationResult::Outcome::written:
            std::cout << "wrote " << result.numEntries << " samples into " << result.presetFile.getFullPathName() << "\n";
            return 0;

        case GenerationResult::Outcome::noAudioFiles:
            std::cerr << "no audio files in " << folder.getFullPathName() << "\n";
            return 1;

        case GenerationResult::Outcome::writeFailed:
            std::cerr << "could not write " << result.presetFile.getFullPathName() << "\n";
            return 1;
    }

    return 1;
}
