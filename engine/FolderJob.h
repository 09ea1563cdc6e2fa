// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Making one folder's preset, from its listing to the safe write, with the rules every front end
// shares: a volume's top has no name to give a preset, a listing cut short is never written, and
// a folder with any problem keeps its old preset.
#include "FolderOutcome.h"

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

    /** Why a volume's top folder gets no preset, as a message names it. */
    extern const char* const volumeTopReason;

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

    /** What to do with a folder's planned entries. */
    enum class Writing
    {
        write, ///< build the document and replace the preset with it
        planOnly ///< build nothing and write nothing
    };

    /** What becomes of a preset that is there already, as GNU cp's options have it. */
    enum class Replacing
    {
        replace, ///< the new preset takes its place, and nothing of the old one is kept
        keepExisting, ///< it is left as it is, untouched, and the folder is done (sorvane-batch --no-clobber)
        backUp ///< it is first kept as its backup (getBackupFileFor), replacing an earlier one (--backup)
    };

    /** How a folder's job ends: a write or a plan, and what becomes of a preset there already. */
    struct WritingPolicy
    {
        WritingPolicy (Writing writingAsked, Replacing replacingAsked = Replacing::replace) noexcept
            : writing (writingAsked), replacing (replacingAsked)
        {
        }

        Writing writing;
        Replacing replacing;
    };

    /** Where a file replaced with Replacing::backUp is kept: "<folder name>.dspreset~" for a
        preset, "<name>.dslibrary~" for a library.
    */
    juce::File getBackupFileFor (const juce::File& file);

    /** What is to become of the file there already before target is replaced. */
    struct Replacement
    {
        enum class Step
        {
            goAhead, ///< write target (a backup, where one was asked for and a file was there, is made)
            keep, ///< a file is there and is to be kept: write nothing
            lookUpFailed, ///< the system cannot say whether a file is there: write nothing
            backupFailed ///< the file there could not be backed up, and is left as it is: write nothing
        };

        Step step = Step::goAhead;
        juce::File backupFile; ///< where the file there was backed up (or would be, for a plan); none otherwise
        juce::String failureReason; ///< the system's reason, for the failures
    };

    /** The one rule for presets and libraries alike: looks whether target is there (unless the
        policy replaces whatever is), and keeps it, or backs it up through the safe writer where
        the policy writes.
    */
    Replacement prepareReplacement (const juce::File& target, WritingPolicy policy);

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

    /** A preset that is there already, as a box asking to replace it names it. */
    struct ExistingPreset
    {
        int numSamples = 0; ///< its <sample> lines
        juce::Time modified;
        /** What the <sample> lines' paths name, each once, in the order first named; none where
            the preset is not XML.
        */
        juce::StringArray samplePaths;
    };

    /** What the preset file holds now, or nothing where there is none (or it is not a file). */
    std::optional<ExistingPreset> findExistingPreset (const juce::File& presetFile);

    /** One folder a walk found: where it is (or its raw name, where that is not valid UTF-8) and
        what one read of it found.
    */
    struct FolderVisit
    {
        juce::File folder;
        /// A folder below whose name is not valid UTF-8, its path shown with the bytes escaped; empty
        /// otherwise.
        juce::String unusableName;
        FolderContents contents;
    };

    /** The folder and, where recursive, every folder at any depth below it, each one's sub-folders
        in order after it, each read once (listing at most maxSamples samples, of the formats
        given: the mapped modes take FLAC too). Symbolic links below the top are left alone, so
        the walk ends even where links make loops.
    */
    std::vector<FolderVisit> walkFolders (const juce::File& top,
                                          int maxSamples,
                                          bool recursive,
                                          SampleFormats formats = SampleFormats::wavAndAiff);

    /** Lists the folder and makes its preset in order, as Create does. */
    FolderOutcome createPresetFile (const juce::File& folder, int startNote, const juce::String& templateText);
} // namespace sorvane
