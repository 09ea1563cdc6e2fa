// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"

#include "CommandLine.h"
#include "FlagWords.h"
#include "HelpText.h"
#include "ImportRun.h"
#include "PresetRuns.h"

#include "engine/MappedFolderJob.h"
#include "files/PresetFileWriter.h"
#include "files/SampleListing.h"
#include "files/Utf8.h"
#include "library/LibraryJob.h"
#include "library/PresetShare.h"
#include "options/Plural.h"
#include "preset/PresetTemplate.h"

#include <limits>
#include <optional>

namespace sorvane
{
    static const char* const volumeTopWords = "the top folder of a drive has no name to give its preset";

    namespace
    {
        using namespace sorvane;

        struct Tally
        {
            int written = 0, kept = 0, withoutSamples = 0, failed = 0;
            int leftOut = 0; ///< samples left out for their problems
        };

        // What a line adds to its keys, in the order the line gives it.
        juce::String describeInstrument (const SampleEntry& entry)
        {
            juce::String text;

            if (entry.tuningCents != 0)
                text << ", tuning " << formatTuning (entry.tuningCents);

            if (entry.loop.has_value())
            {
                text << ", loop " << entry.loop->start << "-" << entry.loop->end;

                if (entry.loopCrossfade > 0)
                    text << " crossfaded over " << entry.loopCrossfade;
            }

            if (entry.seqPosition != 0)
            {
                text << ", round robin " << entry.seqPosition;

                if (entry.seqLength > 0)
                    text << " of " << entry.seqLength;
            }

            if (entry.pan != 0)
                text << (entry.pan < 0 ? ", left" : ", right");

            return text;
        }

        juce::String describeKeys (const SampleEntry& entry, MiddleC middleC)
        {
            const auto name = [middleC] (int note) { return getNoteName (note, middleC); };
            return "keys " + juce::String (entry.loNote) + "-" + juce::String (entry.hiNote) + " ("
                   + name (entry.loNote) + " to " + name (entry.hiNote) + "), root " + juce::String (entry.rootNote)
                   + " (" + name (entry.rootNote) + "), velocity " + juce::String (entry.loVel) + "-"
                   + juce::String (entry.hiVel) + describeInstrument (entry);
        }

        /** One line on a terminal that a long run keeps rewriting: the folders and samples done of
        all, and the time so far, moving with each sample read. It shows once the run has lasted a second, is taken away
        before any other line is written, and is cleared at the end.
    */
        class ProgressLine
        {
        public:
            ProgressLine (std::ostream& terminal, bool enabled) : err (terminal), shown (enabled) {}

            bool isEnabled() const noexcept { return shown; }

            void setTotals (int folders, int samples)
            {
                totalFolders = folders;
                totalSamples = samples;
            }

            /** A sample of the folder in hand has been read. */
            void sampleDone()
            {
                ++samplesDone;
                redraw();
            }

            /** The folder in hand is done, with every one of its samples. */
            void folderDone (int numSamples)
            {
                ++foldersDone;
                samplesDone = samplesBefore + numSamples;
                samplesBefore = samplesDone;
                redraw();
            }

            /** Takes the line away, so that another can be written in its place. */
            void hide() { draw ({}); }

        private:
            void redraw()
            {
                const auto now = juce::Time::getMillisecondCounterHiRes();

                if (! shown || now - startTime < 1000.0 || now - lastDrawn < 100.0)
                    return;

                lastDrawn = now;
                const auto seconds = (int) ((now - startTime) / 1000.0);
                const auto elapsed =
                    seconds < 60 ? juce::String (seconds) + " s"
                                 : juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
                draw (juce::String (batchProgramName) + ": " + juce::String (foldersDone) + "/"
                      + juce::String (totalFolders) + " folders, " + juce::String (samplesDone) + "/"
                      + juce::String (totalSamples) + " samples, " + elapsed);
            }

            // Written over with spaces rather than a terminal's control sequences, which not every
            // console knows.
            void draw (const juce::String& text)
            {
                if (text.isEmpty() && widthShown == 0)
                    return;

                const auto width = text.length();
                err << ("\r" + text + juce::String::repeatedString (" ", juce::jmax (0, widthShown - width))
                        + (text.isEmpty() ? "\r" : ""))
                           .toStdString()
                    << std::flush;
                widthShown = width;
            }

            std::ostream& err;
            bool shown;
            int totalFolders = 0, totalSamples = 0, foldersDone = 0, samplesDone = 0, samplesBefore = 0, widthShown = 0;
            double startTime = juce::Time::getMillisecondCounterHiRes(), lastDrawn = 0;
        };

        class BatchRun
        {
        public:
            BatchRun (const BatchOptions& o, std::ostream& output, std::ostream& errors, bool errorsGoToTerminal)
                : options (o), out (output), err (errors), progress (errors, errorsGoToTerminal && ! o.quiet)
            {
            }

            int run()
            {
                // The whole tree is walked first, each folder read once, so that the progress line
                // can say how much of it is done; what the walk found is then worked through in order.
                std::vector<GivenFolder> given;
                int totalFolders = 0, totalSamples = 0;

                for (auto& argument : options.folders)
                {
                    given.push_back (walk (argument));

                    for (auto& found : given.back().visits)
                    {
                        if (found.unusableName.isEmpty())
                        {
                            ++totalFolders;
                            totalSamples += found.contents.samplePaths.size();
                        }
                    }
                }

                progress.setTotals (totalFolders, totalSamples);

                for (auto& folder : given)
                {
                    if (folder.refusedName.isNotEmpty())
                    {
                        if (folder.counted)
                            ++numFoldersSeen;

                        folderFailed (folder.refusedName);
                        problem (folder.refusedName, folder.reason);
                        continue;
                    }

                    givenFolders.push_back (folder.folder);

                    if (options.recursive)
                        visitTree (folder.folder, folder.visits);
                    else
                        visit (folder.visits.front());
                }

                progress.hide();

                if (! options.library.empty())
                    packLibrary();

                if (numFoldersSeen > 1 && ! options.quiet)
                    out << (plural (tally.written, "preset", "presets")
                            + (options.dryRun ? " to write, " : " written, ")
                            + (tally.kept > 0 ? plural (tally.kept, "preset", "presets") + " kept, " : juce::String())
                            + plural (tally.withoutSamples, "folder", "folders") + " without samples, "
                            + plural (tally.failed, "failure", "failures") + "\n")
                               .toStdString();

                const bool anyWithoutSamples = tally.withoutSamples > 0 && ! options.recursive;
                return tally.failed > 0 || anyWithoutSamples || emptyTrees > 0 || libraryFailed ? batchSomeFolderFailed
                       : tally.leftOut > 0                                                      ? batchLeftOutSamples
                                                                                                : batchSucceeded;
            }

        private:
            WritingPolicy getWritingPolicy() const
            {
                return { options.dryRun ? Writing::planOnly : Writing::write,
                         options.noClobber ? Replacing::keepExisting
                                           : (options.backup ? Replacing::backUp : Replacing::replace) };
            }

            // The line for a file that --no-clobber leaves alone.
            void reportKept (const juce::File& file)
            {
                progress.hide();

                if (! options.quiet)
                    out << (file.getFullPathName() + ": exists, left as it is (--no-clobber)\n").toStdString();
            }

            // What a line adds for the backup of the file that was replaced.
            static juce::String describeBackup (const juce::File& backupFile)
            {
                return backupFile == juce::File() ? juce::String() : " (backup: " + backupFile.getFullPathName() + ")";
            }

            // The mapped modes open each sample, and so read FLAC files too.
            juce::String describeFormats() const
            {
                return options.map == MapMode::order ? "WAV or AIFF" : "WAV, AIFF or FLAC";
            }

            int getMaxSamples() const
            {
                return options.map == MapMode::order ? getMaxSamplesFrom (options.startNote)
                                                     : std::numeric_limits<int>::max();
            }

            /** A folder argument: the folders the walk found from it, or why it is refused. */
            struct GivenFolder
            {
                juce::File folder;
                std::vector<FolderVisit> visits; ///< in the order they are visited
                juce::String refusedName, reason;
                bool counted = true; ///< whether it counts as a folder seen
            };

            GivenFolder walk (const std::string& argument) const
            {
                GivenFolder given;

                if (! isValidUtf8 (argument.data(), argument.size()) || argument.find ('\0') != std::string::npos)
                {
                    given.refusedName = showAsText (argument);
                    given.reason = "the name is not valid UTF-8";
                    given.counted = false;
                    return given;
                }

                const auto text = juce::String::fromUTF8 (argument.data(), (int) argument.size());
                const auto resolved = resolveFolderArgument (text);
                given.folder = resolved.folder;

                if (resolved.failureReason.isNotEmpty())
                {
                    given.refusedName = text;
                    given.reason = resolved.failureReason;
                    return given;
                }

                // Below a volume's top, with --recursive, every other folder can still have its preset.
                if (const auto refusal = options.recursive ? std::nullopt : refuseNamedFolder (given.folder))
                {
                    given.refusedName = given.folder.getFullPathName();
                    given.reason = volumeTopWords;
                    return given;
                }

                given.visits =
                    walkFolders (given.folder,
                                 getMaxSamples(),
                                 options.recursive,
                                 options.map == MapMode::order ? SampleFormats::wavAndAiff : mappedSampleFormats);
                return given;
            }

            // A folder that gets no preset, named so that a library can say it is left out.
            void folderFailed (const juce::String& name)
            {
                ++tally.failed;

                if (! options.library.empty())
                    leftOut.add (name);
            }

            void addToLibrary (const juce::File& folder, const FolderOutcome& plan)
            {
                if (options.library.empty())
                    return;

                LibraryFolder packed { folder, plan.presetFile, {} };

                for (auto& line : plan.lines)
                    packed.sampleFileNames.add (line.entry.fileName);

                libraryFolders.push_back (std::move (packed));
            }

            // A preset left as it is goes into a library whole, with the samples its lines name, where
            // each is a file in its folder; otherwise the folder is left out and says why.
            void addKeptToLibrary (const juce::File& folder, const juce::File& presetFile)
            {
                if (options.library.empty())
                    return;

                auto kept = shareKeptPreset (folder, presetFile);

                if (! kept.share.has_value())
                    return keptOut.push_back ({ folder.getFullPathName(), kept.refusal });

                libraryFolders.push_back (std::move (*kept.share));
            }

            // The presets made, with the samples they name, go into one library, which is written
            // only when every part of it could be read.
            void packLibrary()
            {
                const auto given = juce::String::fromUTF8 (options.library.data(), (int) options.library.size());
                const auto resolved = resolveFolderArgument (given);
                const auto libraryFile = resolved.folder;
                libraryFailed = true;

                if (resolved.failureReason.isNotEmpty())
                    return problem (given, resolved.failureReason);

                // Named, at the version every library of sorvane-batch has had, without a cover.
                LibraryJob request;
                request.libraryFile = libraryFile;
                request.info.name =
                    options.libraryName.empty()
                        ? getDefaultLibraryName (libraryFile)
                        : juce::String::fromUTF8 (options.libraryName.data(), (int) options.libraryName.size());
                request.folders = libraryFolders;
                request.parentOf = givenFolders;
                request.policy = getWritingPolicy();
                const auto outcome = makeLibrary (request);
                const auto name = libraryFile.getFullPathName();
                const auto summary = name + ": library of " + plural (outcome.numPresets, "preset", "presets") + ", "
                                     + plural ((int) outcome.entries.size(), "file", "files");

                using Kind = LibraryOutcome::Kind;

                switch (outcome.kind)
                {
                    case Kind::keptExisting:
                        libraryFailed = false;
                        return reportKept (libraryFile);
                    case Kind::noPresets:
                        return problem (name, "no folder got its preset, so the library was not written");
                    case Kind::differentVolumes:
                        return problem (name,
                                        "the folders are on different volumes, which one library cannot hold together");
                    case Kind::refusedInfo:
                        return problem (name,
                                        "cannot write the library: " + describeLibraryInfoRefusal (*outcome.refusal));
                    case Kind::lookUpFailed:
                        problem (name, "cannot write the library: " + outcome.failureReason);

                        // A library that --no-clobber could not look for is refused before the folders are.
                        if (request.policy.replacing == Replacing::keepExisting)
                            return;

                        break;
                    case Kind::backupFailed:
                        problem (name,
                                 "cannot write " + outcome.backupFile.getFullPathName() + ": " + outcome.failureReason);
                        break;
                    case Kind::writeFailed:
                        problem (name, "cannot write the library: " + outcome.failureReason);
                        break;
                    case Kind::planned:
                        libraryFailed = false;

                        if (! options.quiet)
                        {
                            out << (summary + (leftOut.isEmpty() ? "" : " (without the folders that failed)")
                                    + describeBackup (outcome.backupFile) + "\n")
                                       .toStdString();

                            for (auto& entry : outcome.entries)
                                out << ("  " + entry.name + "\n").toStdString();
                        }

                        break;
                    case Kind::written:
                        libraryFailed = false;

                        if (! options.quiet)
                            out << (summary + describeBackup (outcome.backupFile) + "\n").toStdString();

                        break;
                }

                reportLeftOut (libraryFile);
            }

            void reportLeftOut (const juce::File& libraryFile)
            {
                for (auto& failedFolder : leftOut)
                    problem (failedFolder, "left out of " + libraryFile.getFileName() + ", as it got no preset");

                // A library without a folder asked for is not the library asked for.
                if (! keptOut.empty())
                    libraryFailed = true;

                for (auto& [keptFolder, why] : keptOut)
                    problem (keptFolder,
                             "left out of " + libraryFile.getFileName() + ", as its preset, left as it is, " + why);
            }

            void problem (const juce::String& folder, const juce::String& reason)
            {
                progress.hide();
                err << (juce::String (batchProgramName) + ": " + folder + ": " + reason + "\n").toStdString();
            }

            // Every folder at any depth gets its own preset if it holds samples itself.
            void visitTree (const juce::File& top, const std::vector<FolderVisit>& visits)
            {
                const auto writtenBefore = tally.written, failedBefore = tally.failed, keptBefore = tally.kept;

                for (auto& next : visits)
                {
                    if (next.unusableName.isNotEmpty())
                    {
                        ++numFoldersSeen;
                        folderFailed (next.unusableName);
                        problem (next.unusableName, "the name is not valid UTF-8, so the folder was skipped");
                        continue;
                    }

                    visit (next);
                }

                if (tally.written == writtenBefore && tally.failed == failedBefore && tally.kept == keptBefore)
                {
                    ++emptyTrees;
                    problem (top.getFullPathName(),
                             juce::String ("no ") + describeFormats() + " files in it or in any folder below it");
                }
            }

            void visit (const FolderVisit& next)
            {
                ++numFoldersSeen;

                const auto& folder = next.folder;
                const auto mapping =
                    takeFolderChoices (folder, getMapOptions (options), getGivenOptions (options), options.useChoices);
                const bool inOrder = mapping.options.mode == MapMode::order;

                // A folder its choices map where the command line would put it in order is listed
                // again as the mapped modes list one.
                const auto contents =
                    ! inOrder && options.map == MapMode::order
                        ? readFolderContents (folder, std::numeric_limits<int>::max(), false, mappedSampleFormats)
                        : next.contents;

                struct WhenDone
                {
                    ProgressLine& progress;
                    int numSamples;
                    ~WhenDone() { progress.folderDone (numSamples); }
                } whenDone { progress, contents.samplePaths.size() };

                const auto writing = getWritingPolicy();
                auto outcome =
                    inOrder ? makeOrderedPreset (folder, contents, options.startNote, presetTemplateText, writing)
                            : makeMappedPreset (folder,
                                                contents,
                                                mapping.options,
                                                presetTemplateText,
                                                writing,
                                                [this] { progress.sampleDone(); });
                outcome.diagnostics.insert (
                    outcome.diagnostics.begin(), mapping.notices.begin(), mapping.notices.end());
                show (folder, outcome);
            }

            void show (const juce::File& folder, const FolderOutcome& outcome)
            {
                const auto path = folder.getFullPathName();
                const auto failed = [this, &path] (const juce::String& reason)
                {
                    folderFailed (path);
                    problem (path, reason);
                };

                // Notices, problems and the octave shift, in that order; the skipped files belong to
                // the plan, and how its lines were made is said only where the plan is all there is.
                for (auto& diagnostic : outcome.diagnostics)
                    tally.leftOut += diagnostic.kind == Diagnostic::Kind::leftOutForProblem ? 1 : 0;

                for (auto& diagnostic : outcome.diagnostics)
                    if (diagnostic.severity != Diagnostic::Severity::skipped
                        && (diagnostic.severity != Diagnostic::Severity::detail || options.dryRun))
                        problem (diagnostic.fileName.isEmpty()
                                     ? path
                                     : path + juce::File::getSeparatorString() + diagnostic.fileName,
                                 describeDiagnostic (diagnostic, outcome.middleC, getFlagWords()));

                switch (outcome.kind)
                {
                    // What was read before a read failed is not the whole folder: its preset would
                    // lack the samples not read, so the old one stays. The sub-folders found are still
                    // visited.
                    case FolderOutcome::Kind::readFailed:
                        return failed ("cannot read the folder: " + outcome.failureReason);

                    case FolderOutcome::Kind::noFolderName:
                        return failed (volumeTopWords);

                    case FolderOutcome::Kind::openFailed:
                        return failed (outcome.failureReason);
                    case FolderOutcome::Kind::noAudioFiles:
                        ++tally.withoutSamples;

                        if (! options.recursive)
                            problem (path, juce::String ("no ") + describeFormats() + " files");

                        return;

                    case FolderOutcome::Kind::problems:
                        return folderFailed (path);

                    case FolderOutcome::Kind::writeFailed:
                        return failed ("cannot write " + outcome.presetFile.getFullPathName() + ": "
                                       + outcome.failureReason);

                    case FolderOutcome::Kind::backupFailed:
                        return failed ("cannot write " + outcome.backupFile.getFullPathName() + ": "
                                       + outcome.failureReason);

                    // Done, as asked; a library takes the preset as it is, with the samples it names.
                    case FolderOutcome::Kind::keptExisting:
                        ++tally.kept;
                        reportKept (outcome.presetFile);
                        return addKeptToLibrary (folder, outcome.presetFile);

                    case FolderOutcome::Kind::written:
                    case FolderOutcome::Kind::planned:
                        break;
                }

                ++tally.written;
                addToLibrary (folder, outcome);
                report (outcome.presetFile, outcome.numEntries, outcome.backupFile);

                if (outcome.kind == FolderOutcome::Kind::planned && ! options.quiet)
                    showPlan (outcome);
            }

            void report (const juce::File& presetFile, int numEntries, const juce::File& backupFile)
            {
                progress.hide();

                if (! options.quiet)
                    out << (presetFile.getFullPathName() + ": " + plural (numEntries, "sample", "samples")
                            + describeBackup (backupFile) + "\n")
                               .toStdString();
            }

            void showPlan (const FolderOutcome& plan)
            {
                for (auto& line : plan.lines)
                {
                    const auto& entry = line.entry;
                    const auto where = options.map == MapMode::order ? juce::String (entry.rootNote)
                                                                     : describeKeys (entry, plan.middleC);
                    out << ("  " + where + (options.map == MapMode::order ? " " : ": ") + entry.fileName + "\n")
                               .toStdString();
                }

                for (auto& diagnostic : plan.diagnostics)
                    if (diagnostic.severity == Diagnostic::Severity::skipped)
                        out << ("  " + describeDiagnostic (diagnostic, plan.middleC, getFlagWords()) + ": "
                                + diagnostic.fileName + "\n")
                                   .toStdString();
            }

            const BatchOptions& options;
            std::ostream& out;
            std::ostream& err;
            ProgressLine progress;
            Tally tally;
            int numFoldersSeen = 0, emptyTrees = 0;
            std::vector<juce::File> givenFolders;
            std::vector<LibraryFolder> libraryFolders;
            juce::StringArray leftOut;
            // The folders whose kept preset cannot go into the library, and why.
            std::vector<std::pair<juce::String, juce::String>> keptOut;
            bool libraryFailed = false;
        };
    } // namespace

    int runBatch (const std::vector<std::string>& arguments,
                  std::ostream& out,
                  std::ostream& err,
                  bool errorsGoToTerminal)
    {
        const auto commandLine = parseBatchCommandLine (arguments);

        switch (commandLine.action)
        {
            case BatchCommandLine::Action::usageError:
                err << batchProgramName << ": " << commandLine.error.toStdString() << "\n"
                    << "Try '" << batchProgramName << " --help' for more information.\n";
                return batchUsageError;

            case BatchCommandLine::Action::showHelp:
                out << batchHelpText;
                break;

            case BatchCommandLine::Action::showVersion:
                out << getBatchVersionText().toStdString();
                break;

            case BatchCommandLine::Action::run:
                if (! commandLine.options.render.empty())
                    return runRender (commandLine.options, out, err);

                if (commandLine.options.check)
                    return runCheck (commandLine.options, out, err);

                if (commandLine.options.importing)
                    return runImport (commandLine.options, out, err);

                return BatchRun (commandLine.options, out, err, errorsGoToTerminal).run();
        }

        return batchSucceeded;
    }
} // namespace sorvane
