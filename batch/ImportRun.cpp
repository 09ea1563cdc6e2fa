// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportRun.h"

#include "BatchRun.h"
#include "HelpText.h"

#include "files/Utf8.h"
#include "import/ImportJob.h"
#include "options/Plural.h"

namespace sorvane
{
    namespace
    {
        void problem (std::ostream& err, const juce::String& name, const juce::String& reason)
        {
            err << (juce::String (batchProgramName) + ": " + name + ": " + reason + "\n").toStdString();
        }

        juce::String describeBackup (const juce::File& backupFile)
        {
            return backupFile == juce::File() ? juce::String() : " (backup: " + backupFile.getFullPathName() + ")";
        }

        // An operand as a file, or why not.
        FolderArgument resolve (const std::string& argument)
        {
            if (! isValidUtf8 (argument.data(), argument.size()) || argument.find ('\0') != std::string::npos)
                return { {}, "the name is not valid UTF-8" };

            return resolveFolderArgument (juce::String::fromUTF8 (argument.data(), (int) argument.size()));
        }
    } // namespace

    int runImport (const BatchOptions& options, std::ostream& out, std::ostream& err)
    {
        const WritingPolicy policy { options.dryRun ? Writing::planOnly : Writing::write,
                                     options.noClobber ? Replacing::keepExisting
                                                       : (options.backup ? Replacing::backUp : Replacing::replace) };
        juce::File outputFolder;

        if (! options.output.empty())
        {
            const auto resolved = resolve (options.output);
            outputFolder = resolved.folder;
            auto reason = resolved.failureReason;

            if (reason.isEmpty() && outputFolder.existsAsFile())
                reason = "Not a directory";
            else if (reason.isEmpty() && ! options.dryRun)
                reason = outputFolder.createDirectory().getErrorMessage();

            if (reason.isNotEmpty())
                return (problem (err, showAsText (options.output), reason), batchSomeFolderFailed);
        }

        int written = 0, kept = 0, failed = 0;

        for (auto& argument : options.folders)
        {
            const auto resolved = resolve (argument);
            const auto name =
                resolved.failureReason.isEmpty() ? resolved.folder.getFullPathName() : showAsText (argument);

            if (resolved.failureReason.isNotEmpty() || ! resolved.folder.exists())
            {
                problem (err,
                         name,
                         resolved.failureReason.isNotEmpty() ? resolved.failureReason : "No such file or directory");
                ++failed;
                continue;
            }

            std::vector<PresetNumber> chosen;

            for (auto& [bank, program] : options.presets)
                chosen.push_back ({ bank, program });

            for (auto& outcome : importSourcePresets (resolved.folder, outputFolder, policy, chosen))
            {
                for (auto& notice : outcome.instrument.notices)
                    problem (err, name, notice);

                switch (outcome.kind)
                {
                    case ImportOutcome::Kind::failed:
                        for (auto& reason : outcome.instrument.problems)
                            problem (err, name, reason);

                        ++failed;
                        break;

                    case ImportOutcome::Kind::keptExisting:
                        ++kept;

                        if (! options.quiet)
                            out << (outcome.presetFile.getFullPathName() + ": exists, left as it is (--no-clobber)\n")
                                       .toStdString();

                        break;

                    case ImportOutcome::Kind::written:
                    case ImportOutcome::Kind::planned:
                        ++written;

                        if (options.quiet)
                            break;

                        if (outcome.unpackedKit != juce::File())
                            out << (outcome.unpackedKit.getFullPathName()
                                    + (outcome.kind == ImportOutcome::Kind::planned ? ": to unpack from "
                                                                                    : ": unpacked from ")
                                    + name + "\n")
                                       .toStdString();

                        if (outcome.kind == ImportOutcome::Kind::planned && outcome.instrument.groups.empty())
                            break;

                        out << (outcome.presetFile.getFullPathName() + ": "
                                + plural (outcome.numEntries, "sample", "samples") + describeBackup (outcome.backupFile)
                                + "\n")
                                   .toStdString();

                        if (outcome.kind == ImportOutcome::Kind::planned)
                            for (auto& group : outcome.instrument.groups)
                                for (auto& sample : group.samples)
                                    out << ("  " + sample.entry.fileName + "\n").toStdString();

                        break;
                }
            }
        }

        if ((options.folders.size() > 1 || written + kept + failed > 1) && ! options.quiet)
            out << (plural (written, "preset", "presets") + (options.dryRun ? " to write, " : " written, ")
                    + (kept > 0 ? plural (kept, "preset", "presets") + " kept, " : juce::String())
                    + plural (failed, "failure", "failures") + "\n")
                       .toStdString();

        return failed > 0 ? batchSomeFolderFailed : batchSucceeded;
    }
} // namespace sorvane
