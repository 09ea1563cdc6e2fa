#include "PresetFileCreation.h"

#include "PresetFileWriter.h"

#include <algorithm>

juce::File getPresetFileFor (const juce::File& folder)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + folder.getFileName() + ".dspreset");
}

PresetPlan planPreset (const juce::File& folder, int startNote)
{
    PresetPlan plan;
    plan.presetFile = getPresetFileFor (folder);

    // Notes run from the start note up to 127, so no more files than that can become entries;
    // one is still needed above 127 to tell an empty folder from an empty preset.
    const auto samples = findSampleFiles (folder, std::max (1, 128 - startNote), &plan.readError);
    plan.foundSamples = ! samples.isEmpty();
    plan.entries = assignNotes (samples, startNote);
    return plan;
}

GenerationResult createPresetFile (const juce::File& folder, int startNote, const juce::String& templateText)
{
    const auto plan = planPreset (folder, startNote);

    GenerationResult result;
    result.presetFile = plan.presetFile;
    result.failureReason = plan.readError;

    if (! plan.foundSamples)
        return result;

    const auto document = buildPresetDocument (plan.entries, templateText);
    result.numEntries = document.numEntries;

    const auto written = replaceFileWithText (result.presetFile, document.text);
    result.outcome = written ? GenerationResult::Outcome::written : GenerationResult::Outcome::writeFailed;
    result.failureReason = written ? juce::String() : written.getErrorMessage();
    return result;
}
