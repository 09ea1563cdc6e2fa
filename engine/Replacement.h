// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What becomes of a file that is there already before a preset or a library replaces it: the one
// rule for both, as GNU cp's --no-clobber and --backup have it.
#include <juce_core/juce_core.h>

namespace sorvane
{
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
} // namespace sorvane
