// SPDX-License-Identifier: GPL-3.0-or-later
#include "Replacement.h"

#include "files/PresetFileWriter.h"

namespace sorvane
{
    juce::File getBackupFileFor (const juce::File& file) { return juce::File (file.getFullPathName() + "~"); }

    Replacement prepareReplacement (const juce::File& target, WritingPolicy policy)
    {
        Replacement replacement;

        if (policy.replacing == Replacing::replace)
            return replacement;

        bool exists = false;

        if (const auto lookedUp = findWhetherFileExists (target, exists); lookedUp.failed())
            return { Replacement::Step::lookUpFailed, {}, lookedUp.getErrorMessage() };

        if (! exists)
            return replacement;

        if (policy.replacing == Replacing::keepExisting)
            return { Replacement::Step::keep, {}, {} };

        // A folder in the file's place is nothing to back up: the write then fails on it, by name.
        if (target.isDirectory())
            return replacement;

        // The backup goes through the same safe writer before the new file does; where it fails,
        // the file there stays as it is.
        replacement.backupFile = getBackupFileFor (target);

        if (policy.writing == Writing::write)
            if (const auto backedUp = replaceFileWithCopyOf (replacement.backupFile, target); backedUp.failed())
                return { Replacement::Step::backupFailed, replacement.backupFile, backedUp.getErrorMessage() };

        return replacement;
    }
} // namespace sorvane
