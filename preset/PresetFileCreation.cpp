/*
 * Turns a sample folder into a preset in two stages: a plan is worked out in memory from a folder
 * listing, then a separate step builds the document and replaces the file. The plan carries read
 * errors and mapping problems forward, so the writing step alone decides whether the disk is
 * touched.
 */
#include "PresetFileCreation.h"

#include "PresetFileWriter.h"
#include "native/VolumeTop.h"

#include <algorithm>

juce::File getPresetFileFor (const juce::File& folder)
{
    // The extension is appended as text, so a dot in the folder's name survives: "Kit 1.2" gives
    // "Kit 1.2.dspreset".
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + folder.getFileName() + ".dspreset");
}

bool isVolumeTop (const juce::File& folder)
{
    // "/" has no name, and the framework names a Windows drive's top "D:" (a colon, which no
    // Windows file name may hold).
    const auto name = folder.getFileName();

    if (isDriveTopName (name))
        return true;

    return name.isEmpty() || folder.getParentDirectory() == folder;
}

// External linkage comes from the header's extern declaration; a const pointer would otherwise be
// local to this source.
const char* const volumeTopReason = "the top folder of a drive has no name to give its preset";

int getMaxSamplesFrom (int startNote)
{
    // Start note 60 gives 68, for notes 60 to 127. From 128 upwards the floor of 1 still lets one
    // sample be listed.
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
    plan.readToEnd = contents.readToEnd;
    // Taken from the listing, not the entries: with start note 128 samples are found though no
    // entry is made, and a preset with an empty group is written.
    plan.foundSamples = ! contents.samplePaths.isEmpty();
    plan.entries = assignNotes (contents.samplePaths, startNote);
    return plan;
}

PresetPlan planMappedPreset (const juce::File& folder, const FolderContents& contents, const MapOptions& options, FileNoteReader readFileNote, PitchReader readPitch)
{
    PresetPlan plan;
    plan.presetFile = getPresetFileFor (folder);
    plan.readError = contents.readError;
    plan.readToEnd = contents.readToEnd;
    plan.foundSamples = ! contents.samplePaths.isEmpty();

    auto map = mapSamples (contents.samplePaths, options, readFileNote, readPitch);
    plan.entries = std::move (map.entries);
    plan.problems = std::move (map.problems);
    plan.skipped = std::move (map.skipped);
    plan.notices = std::move (map.notices);
    plan.octaveHint = std::move (map.octaveHint);

    // A folder of companion files alone has no samples.
    plan.foundSamples = ! plan.entries.empty() || ! plan.problems.empty();
    return plan;
}

GenerationResult writePlannedPreset (const PresetPlan& plan, const juce::String& templateText)
{
    GenerationResult result;
    result.presetFile = plan.presetFile;
    result.failureReason = plan.readError;

    // A listing cut short by a failing read is never written: it would replace the old preset
    // with one that lacks the samples not yet read.
    if (! plan.readToEnd)
    {
        result.outcome = GenerationResult::Outcome::readFailed;
        return result;
    }

    // The outcome stays noAudioFiles here even when problems stopped the write, so a caller must
    // look at the plan's problems to tell the two apart.
    if (! plan.foundSamples || ! plan.problems.empty())
        return result;

    const auto document = buildPresetDocument (plan.entries, templateText);
    // Set before the write, so the count is also there when the outcome is writeFailed.
    result.numEntries = document.numEntries;

    const auto written = replaceFileWithText (result.presetFile, document.text);
    result.outcome = written ? GenerationResult::Outcome::written : GenerationResult::Outcome::writeFailed;
    result.failureReason = written ? juce::String() : written.getErrorMessage();
    return result;
}

GenerationResult createPresetFile (const juce::File& folder, int startNote, const juce::String& templateText)
{
    // Checked before planning, as an empty folder name would make the preset's name just
    // ".dspreset".
    if (isVolumeTop (folder))
    {
        GenerationResult refused;
        refused.outcome = GenerationResult::Outcome::noFolderName;
        refused.failureReason = volumeTopReason;
        return refused;
    }

    return writePlannedPreset (planPreset (folder, startNote), templateText);
}
