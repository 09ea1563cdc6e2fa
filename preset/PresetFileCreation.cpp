#include "PresetFileCreation.h"

#include "PresetFileWriter.h"

#include <algorithm>

juce::File getPresetFileFor (const juce::File& folder)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + folder.getFileName() + ".dspreset");
}

int getMaxSamplesFrom (int startNote)
{
    return std::max (1, 128 - startNote);
}

PresetPlan planPreset (const juce::File& folder, int startNote)
{
    return planPreset (folder, readFolderContents (folder, getMaxSamplesFrom (startNote)), startNote);
}

PresetPlan planPreset (const juce::File& folder, const FolderContents& contents, int startNote)
{
    PresetPlan plan;
    plan.presetFile = getPresetFileFor (folder);
    plan.readError = contents.readError;
    plan.foundSamples = ! contents.samplePaths.isEmpty();
    plan.entries = assignNotes (contents.samplePaths, startNote);
    return plan;
}

PresetPlan planMappedPreset (const juce::File& folder, const FolderContents& contents, const MapOptions& options, FileNoteReader readFileNote)
{
    PresetPlan plan;
    plan.presetFile = getPresetFileFor (folder);
    plan.readError = contents.readError;
    plan.foundSamples = ! contents.samplePaths.isEmpty();

    auto map = mapSamples (contents.samplePaths, options, readFileNote);
    plan.entries = std::move (map.entries);
    plan.problems = std::move (map.problems);
    return plan;
}

GenerationResult writePlannedPreset (const PresetPlan& plan, const juce::String& templateText)
{
    GenerationResult result;
    result.presetFile = plan.presetFile;
    result.failureReason = plan.readError;

    if (! plan.foundSamples || ! plan.problems.empty())
        return result;

    const auto document = buildPresetDocument (plan.entries, templateText);
    result.numEntries = document.numEntries;

    const auto written = replaceFileWithText (result.presetFile, document.text);
    result.outcome = written ? GenerationResult::Outcome::written : GenerationResult::Outcome::writeFailed;
    result.failureReason = written ? juce::String() : written.getErrorMessage();
    return result;
}

GenerationResult createPresetFile (const juce::File& folder, int startNote, const juce::String& templateText)
{
    return writePlannedPreset (planPreset (folder, startNote), templateText);
}
