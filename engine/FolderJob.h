// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Making one folder's preset, from its listing to the safe write, with the rules every front end
// shares: a volume's top has no name to give a preset, a listing cut short is never written, and
// a folder with any problem keeps its old preset.
#include "FolderOutcome.h"

#include "ExistingPreset.h"
#include "FolderWalk.h"
#include "Replacement.h"

#include "files/SampleListing.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace sorvane
{
    /** The preset's place: "<folder>/<folder name>.dspreset". */
    juce::File getPresetFileFor (const juce::File& folder);

    /** True for the top folder of a volume ("/", "D:\\"): a preset is named after its folder, and
        such a folder has no name.
    */
    bool isVolumeTop (const juce::File& folder);

    /** The most samples that notes from startNote upwards can take (and one above 127, to tell an
        empty folder from an empty preset).
    */
    int getMaxSamplesFrom (int startNote);

    /** A folder named for a preset of its own is refused before it is read where it is a
        volume's top; a folder found in a walk is read all the same, for the folders below it, and
        refused only where it holds samples (see finishFolder).
    */
    std::optional<FolderOutcome> refuseNamedFolder (const juce::File& folder);

    /** The rules that hold whatever the plan: a listing cut short by a failing read is never
        written, as it would replace the old preset with one that lacks the samples not yet read;
        and a volume's top holding samples has no name for their preset.
    */
    std::optional<FolderOutcome> refuseListing (const juce::File& folder, const FolderContents& contents);

    /** The rule of Replacing::keepExisting, which holds before a folder's samples are read or
        mapped: a folder with samples whose preset is there already is done, its preset left as it
        is. A preset the system cannot say is there or not is a failed write, as it may be there.
        Nothing where the folder is to be made as usual.
    */
    std::optional<FolderOutcome>
        keepExistingPreset (const juce::File& folder, const FolderContents& contents, WritingPolicy policy);

    /** A folder's plan, with the rules that hold whatever is written: the listing's and the
        volume's (readFailed, noFolderName), nothing found (noAudioFiles) and any problem among the
        diagnostics (problems); otherwise planned, with its preset's place. This is what a front
        end shows, and what writePlan writes without mapping anything again; foundSamples false
        means there is nothing to write.
    */
    FolderOutcome
        planFolder (const juce::File& folder, const FolderContents& contents, FolderOutcome planned, bool foundSamples);

    /** Writes a folder's plan as the policy says: a preset there already kept or backed up as
        asked, then the document written through the safe writer unless only a plan is asked for.
        A plan that is not ready to be written comes back as it is.
    */
    FolderOutcome writePlan (const juce::File& folder,
                             const FolderContents& contents,
                             FolderOutcome plan,
                             const juce::String& templateText,
                             WritingPolicy policy);

    /** The shared end of every folder's job: planFolder, then writePlan. */
    FolderOutcome finishFolder (const juce::File& folder,
                                const FolderContents& contents,
                                FolderOutcome planned,
                                bool foundSamples,
                                const juce::String& templateText,
                                WritingPolicy policy);

    /** The window's way and sorvane-batch's order mode: the samples in code-point order on
        consecutive keys from startNote upwards, from a listing already made with at least
        getMaxSamplesFrom (startNote) files.
    */
    FolderOutcome makeOrderedPreset (const juce::File& folder,
                                     const FolderContents& contents,
                                     int startNote,
                                     const juce::String& templateText,
                                     WritingPolicy policy);

    /** Lists the folder and makes its preset in order, as Create does. */
    FolderOutcome createPresetFile (const juce::File& folder, int startNote, const juce::String& templateText);
} // namespace sorvane
