// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryJob.h"

namespace sorvane
{
    LibraryOutcome makeLibrary (const LibraryJob& job)
    {
        using Kind = LibraryOutcome::Kind;
        LibraryOutcome outcome;
        outcome.libraryFile = job.libraryFile;
        outcome.numPresets = (int) job.folders.size();

        const auto failed = [&outcome] (Kind kind, const juce::String& reason = {})
        {
            outcome.kind = kind;
            outcome.failureReason = reason;
            return outcome;
        };

        // A library that is to be kept is left as it is, whatever the folders came to.
        if (job.policy.replacing == Replacing::keepExisting)
        {
            const auto replacement = prepareReplacement (job.libraryFile, job.policy);

            if (replacement.step == Replacement::Step::keep)
                return failed (Kind::keptExisting);

            if (replacement.step != Replacement::Step::goAhead)
                return failed (Kind::lookUpFailed, replacement.failureReason);
        }

        const auto commonParent = findCommonParent (job.parentOf);

        if (job.folders.empty())
            return failed (Kind::noPresets);

        if (! commonParent.has_value())
            return failed (Kind::differentVolumes);

        if (auto refusal = checkLibraryInfo (job.info))
        {
            outcome.refusal = std::move (refusal);
            return failed (Kind::refusedInfo);
        }

        outcome.entries = listLibraryEntries (job.info, job.folders, *commonParent);

        if (job.policy.replacing == Replacing::backUp)
        {
            const auto replacement = prepareReplacement (job.libraryFile, job.policy);
            outcome.backupFile = replacement.backupFile;

            if (replacement.step != Replacement::Step::goAhead)
                return failed (replacement.step == Replacement::Step::backupFailed ? Kind::backupFailed
                                                                                   : Kind::lookUpFailed,
                               replacement.failureReason);
        }

        if (job.policy.writing == Writing::planOnly)
        {
            outcome.kind = Kind::planned;
            return outcome;
        }

        if (const auto written = writeLibrary (job.libraryFile, outcome.entries); written.failed())
            return failed (Kind::writeFailed, written.getErrorMessage());

        outcome.kind = Kind::written;
        return outcome;
    }
} // namespace sorvane
