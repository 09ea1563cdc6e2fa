#pragma once

// Making a folder's preset file without showing anything: what the window's Create and
// sorvane-batch share.
#include "PresetDocument.h"
#include "SampleListing.h"
#include "SampleMap.h"

#include <juce_core/juce_core.h>

#include <vector>

/** What one run of the generation work did. */
struct GenerationResult
{
    enum class Outcome
    {
        written, ///< the preset file holds the new document
        noAudioFiles, ///< nothing was found, so nothing was written
        readFailed, ///< the folder could not be read to its end, so nothing was written
        noFolderName, ///< the folder is the top of a volume, which has no name for a preset, so nothing was written
        writeFailed ///< the preset file could not be replaced and keeps what it had, or holds the new document that could not be made to last (its folder's sync failed)
    };

    Outcome outcome = Outcome::noAudioFiles;
    juce::File presetFile;
    int numEntries = 0;

    /** The system's reason when the folder could not be opened (the outcome is then
        noAudioFiles) or read to its end, or the preset could not be written, such as
        "Permission denied"; empty otherwise.
    */
    juce::String failureReason;
};

/** The preset's place: "<folder>/<folder name>.dspreset". */
juce::File getPresetFileFor (const juce::File& folder);

/** True for the top folder of a volume ("/", "D:\\"): a preset is named after its folder, and
    such a folder has no name.
*/
bool isVolumeTop (const juce::File& folder);

/** Why a volume's top folder gets no preset, as a message names it. */
extern const char* const volumeTopReason;

/** What the preset for a folder would hold, worked out without writing anything. */
struct PresetPlan
{
    juce::File presetFile;
    std::vector<SampleEntry> entries; ///< in order; empty when nothing was found or no note is left
    bool foundSamples = false; ///< false means there is nothing to write
    bool readToEnd = true; ///< false means the listing is not the whole folder, and nothing may be written
    juce::String readError; ///< the system's reason when the folder could not be opened or read to its end
    std::vector<MapProblem> problems; ///< files that keep a mapped folder from its preset
    std::vector<MapProblem> notices; ///< what a mapped folder leaves out of files that keep their place
    juce::String octaveHint; ///< what fits a mapped folder whose refuted roots are all off by octaves
    juce::StringArray skipped; ///< files a mapped folder leaves out (macOS companion files)
};

/** The most samples that notes from startNote upwards can take (and one above 127, to tell an
    empty folder from an empty preset).
*/
int getMaxSamplesFrom (int startNote);

/** Lists and orders the folder's samples and puts them on notes from startNote upwards. */
PresetPlan planPreset (const juce::File& folder, int startNote);

/** The same, from a listing already made with at least getMaxSamplesFrom (startNote) files. */
PresetPlan planPreset (const juce::File& folder, const FolderContents& contents, int startNote);

/** Maps a folder's listed samples by the notes their names, files or audio give, from what was
    read of them (readSamples over the listing).
*/
PresetPlan planMappedPreset (const juce::File& folder, const FolderContents& contents, const std::vector<SampleReading>& readings, const MapOptions& options);

/** Builds the planned document and writes it; a plan without samples or with problems writes
    nothing.
*/
GenerationResult writePlannedPreset (const PresetPlan& plan, const juce::String& templateText);

/** Lists, orders, assigns notes, builds the document and writes it, without showing anything. */
GenerationResult createPresetFile (const juce::File& folder, int startNote, const juce::String& templateText);
