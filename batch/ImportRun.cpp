// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportRun.h"

#include "BatchRun.h"
#include "HelpText.h"

#include "files/Utf8.h"
#include "import/ImportJob.h"
#include "library/LibraryJob.h"
#include "library/PresetShare.h"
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

        // The sample paths a preset's lines give, each once.
        juce::StringArray getSamplePaths (const ImportedInstrument& instrument)
        {
            juce::StringArray paths;

            for (auto& group : instrument.groups)
                for (auto& sample : group.samples)
                    paths.addIfNotAlreadyThere (sample.entry.fileName);

            return paths;
        }

        /** What goes into a library from the imports, and what is left out of it and why. */
        struct ImportedLibrary
        {
            std::vector<LibraryFolder> shares;
            std::vector<juce::File> presetFolders; ///< whose common parent the library keeps its paths from
            juce::StringArray failedSources;
            std::vector<std::pair<juce::String, juce::String>> keptOut; ///< a preset that cannot go in, and why
            juce::StringArray unpackedLater; ///< kits a dry run does not unpack, so their samples are not listed
        };

        void addToLibrary (ImportedLibrary& library, const ImportOutcome& outcome, const juce::String& sourceName)
        {
            if (outcome.presetFile != juce::File())
                if (const auto folder = outcome.presetFile.getParentDirectory();
                    std::find (library.presetFolders.begin(), library.presetFolders.end(), folder)
                    == library.presetFolders.end())
                    library.presetFolders.push_back (folder);

            PresetShare share;

            switch (outcome.kind)
            {
                case ImportOutcome::Kind::failed:
                    library.failedSources.addIfNotAlreadyThere (sourceName);
                    return;

                case ImportOutcome::Kind::keptExisting:
                    share = shareKeptPreset (outcome.presetFile.getParentDirectory(), outcome.presetFile);

                    if (! share.share.has_value())
                        return library.keptOut.push_back (
                            { outcome.presetFile.getFullPathName(), "its preset, left as it is, " + share.refusal });

                    break;

                case ImportOutcome::Kind::planned:
                case ImportOutcome::Kind::written:
                    if (outcome.kind == ImportOutcome::Kind::planned && outcome.unpackedKit != juce::File()
                        && outcome.instrument.groups.empty())
                        library.unpackedLater.add (outcome.unpackedKit.getFullPathName());

                    share = shareNewPreset (outcome.presetFile,
                                            getSamplePaths (outcome.instrument),
                                            outcome.kind == ImportOutcome::Kind::written);

                    // An imported preset names only paths below its folder; one that does not is
                    // never packed.
                    if (! share.share.has_value())
                        return library.keptOut.push_back (
                            { outcome.presetFile.getFullPathName(), "its preset " + share.refusal });

                    break;
            }

            library.shares.push_back (std::move (*share.share));
        }

        // The presets imported, with the samples they name, go into one library, as the folders'
        // presets do; returns whether it is the library asked for.
        bool packLibrary (const BatchOptions& options,
                          const ImportedLibrary& library,
                          WritingPolicy policy,
                          std::ostream& out,
                          std::ostream& err)
        {
            const auto given = juce::String::fromUTF8 (options.library.data(), (int) options.library.size());
            const auto resolved = resolveFolderArgument (given);
            const auto libraryFile = resolved.folder;

            if (resolved.failureReason.isNotEmpty())
                return (problem (err, given, resolved.failureReason), false);

            LibraryJob request;
            request.libraryFile = libraryFile;
            request.info.name = options.libraryName.empty() ? getDefaultLibraryName (libraryFile)
                                                            : juce::String::fromUTF8 (options.libraryName.data(),
                                                                                      (int) options.libraryName.size());
            request.folders = library.shares;
            request.parentOf = library.presetFolders;
            request.policy = policy;
            const auto outcome = makeLibrary (request);
            const auto name = libraryFile.getFullPathName();
            const auto summary = name + ": library of " + plural (outcome.numPresets, "preset", "presets") + ", "
                                 + plural ((int) outcome.entries.size(), "file", "files");

            using Kind = LibraryOutcome::Kind;

            switch (outcome.kind)
            {
                case Kind::keptExisting:
                    if (! options.quiet)
                        out << (name + ": exists, left as it is (--no-clobber)\n").toStdString();

                    return true;
                case Kind::noPresets:
                    problem (err, name, "no preset was imported, so the library was not written");
                    return false;
                case Kind::differentVolumes:
                    problem (err, name, "the presets are on different volumes, which one library cannot hold together");
                    return false;
                case Kind::refusedInfo:
                    problem (err, name, "cannot write the library: " + describeLibraryInfoRefusal (*outcome.refusal));
                    return false;
                case Kind::lookUpFailed:
                case Kind::writeFailed:
                    problem (err, name, "cannot write the library: " + outcome.failureReason);
                    return false;
                case Kind::backupFailed:
                    problem (err,
                             name,
                             "cannot write " + outcome.backupFile.getFullPathName() + ": " + outcome.failureReason);
                    return false;
                case Kind::planned:
                    if (! options.quiet)
                    {
                        out << (summary + (library.failedSources.isEmpty() ? "" : " (without the sources that failed)")
                                + describeBackup (outcome.backupFile) + "\n")
                                   .toStdString();

                        for (auto& entry : outcome.entries)
                            out << ("  " + entry.name + "\n").toStdString();

                        for (auto& kit : library.unpackedLater)
                            out << ("  (and the samples of " + kit + ", once it is unpacked)\n").toStdString();
                    }

                    break;
                case Kind::written:
                    if (! options.quiet)
                        out << (summary + describeBackup (outcome.backupFile) + "\n").toStdString();

                    break;
            }

            for (auto& source : library.failedSources)
                problem (err, source, "left out of " + libraryFile.getFileName() + ", as it got no preset");

            for (auto& [preset, why] : library.keptOut)
                problem (err, preset, "left out of " + libraryFile.getFileName() + ", as " + why);

            // A library without a preset asked for is not the library asked for.
            return library.keptOut.empty();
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
        ImportedLibrary library;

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
                library.failedSources.addIfNotAlreadyThere (name);
                continue;
            }

            std::vector<PresetNumber> chosen;

            for (auto& [bank, program] : options.presets)
                chosen.push_back ({ bank, program });

            for (auto& outcome : importSourcePresets (resolved.folder, outputFolder, policy, chosen))
            {
                if (! options.library.empty())
                    addToLibrary (library, outcome, name);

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

        const auto libraryFailed = ! options.library.empty() && ! packLibrary (options, library, policy, out, err);

        if ((options.folders.size() > 1 || written + kept + failed > 1) && ! options.quiet)
            out << (plural (written, "preset", "presets") + (options.dryRun ? " to write, " : " written, ")
                    + (kept > 0 ? plural (kept, "preset", "presets") + " kept, " : juce::String())
                    + plural (failed, "failure", "failures") + "\n")
                       .toStdString();

        return failed > 0 || libraryFailed ? batchSomeFolderFailed : batchSucceeded;
    }
} // namespace sorvane
