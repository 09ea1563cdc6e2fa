// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetRuns.h"

#include "BatchRun.h"
#include "FlagWords.h"
#include "HelpText.h"

#include "engine/MappedFolderJob.h"
#include "files/Utf8.h"
#include "options/Plural.h"
#include "player/PresetCheck.h"
#include "preset/PresetTemplate.h"

#include <optional>

namespace sorvane
{
    namespace
    {
        // Builds the whole line as one String before it reaches err, so both runs report in the
        // same shape. Callers use it in comma expressions, to report and return in one statement.
        void problem (std::ostream& err, const juce::String& name, const juce::String& reason)
        {
            err << (juce::String (batchProgramName) + ": " + name + ": " + reason + "\n").toStdString();
        }

        /** An operand as a file, or nothing where the problem has been said. */
        std::optional<juce::File> resolveOperand (const std::string& argument, std::ostream& err)
        {
            // Checked before fromUTF8, which needs valid input. A NUL byte is valid UTF-8 but
            // would end the String early: "a\0b" would be looked up as "a".
            if (! isValidUtf8 (argument.data(), argument.size()) || argument.find ('\0') != std::string::npos)
                return (problem (err, showAsText (argument), "the name is not valid UTF-8"), std::nullopt);

            const auto text = juce::String::fromUTF8 (argument.data(), (int) argument.size());
            const auto resolved = resolveFolderArgument (text);
            const auto file = resolved.folder;
            auto error = resolved.failureReason;

            // Looked up only where the argument resolved, so the resolver's own reason is the one
            // reported. exists() holds for files and folders alike; the callers tell them apart.
            if (error.isEmpty() && ! file.exists())
                error = "No such file or directory";

            // The argument is shown as typed, since a failed resolution may leave no path to show.
            if (error.isNotEmpty())
                return (problem (err, text, error), std::nullopt);

            return file;
        }

        // The preset a folder's plan would write, read from memory as the plan makes it with the
        // mapping options, exactly as --dry-run plans it; nothing where the folder has no plan.
        std::optional<PresetReading>
            readFolderPlan (const BatchOptions& options, const juce::File& folder, std::ostream& err)
        {
            const auto name = folder.getFullPathName();

            if (const auto refusal = refuseNamedFolder (folder))
                return (problem (err, name, refusal->failureReason), std::nullopt);

            // From here on mapping.options counts, not the command line's mapping options: the
            // folder's choices may have changed them, the mode included. The start note still
            // comes from the command line.
            const auto mapping =
                takeFolderChoices (folder, getMapOptions (options), getGivenOptions (options), options.useChoices);
            // Settles three things that must agree: how many samples the walk may take, which
            // formats it lists, and which planner gets them.
            const auto inOrder = mapping.options.mode == MapMode::order;
            const auto visits =
                walkFolders (folder,
                             inOrder ? getMaxSamplesFrom (options.startNote) : std::numeric_limits<int>::max(),
                             false,
                             inOrder ? SampleFormats::wavAndAiff : mappedSampleFormats);
            // A reference into visits, which therefore has to outlive the planning below. Only the
            // first visit is used.
            const auto& contents = visits.front().contents;
            // Both planners get this policy, so that rendering a folder leaves no preset behind in
            // it.
            const WritingPolicy planning { Writing::planOnly };
            auto outcome = inOrder
                               ? makeOrderedPreset (folder, contents, options.startNote, presetTemplateText, planning)
                               : makeMappedPreset (folder, contents, mapping.options, presetTemplateText, planning);
            // Put in front, so that what the choices had to say is reported before what the
            // planner found.
            outcome.diagnostics.insert (outcome.diagnostics.begin(), mapping.notices.begin(), mapping.notices.end());

            // Skipped and detail diagnostics stay silent here. The others are reported but do not
            // end the run themselves; the outcome's kind decides that.
            for (auto& diagnostic : outcome.diagnostics)
                if (diagnostic.severity != Diagnostic::Severity::skipped
                    && diagnostic.severity != Diagnostic::Severity::detail)
                    problem (err,
                             diagnostic.fileName.isEmpty()
                                 ? name
                                 : name + juce::File::getSeparatorString() + diagnostic.fileName,
                             describeDiagnostic (diagnostic, outcome.middleC, getFlagWords()));

            // Each kind either breaks, to go on to the reading below, or returns nothing once the
            // reason is on err.
            switch (outcome.kind)
            {
                case FolderOutcome::Kind::planned:
                case FolderOutcome::Kind::written:
                    break;
                case FolderOutcome::Kind::readFailed:
                    return (problem (err, name, "cannot read the folder: " + outcome.failureReason), std::nullopt);
                case FolderOutcome::Kind::noAudioFiles:
                    return (problem (err, name, inOrder ? "no WAV or AIFF files" : "no WAV, AIFF or FLAC files"),
                            std::nullopt);
                // The diagnostics printed above stand as the reason, so no further line is added.
                case FolderOutcome::Kind::problems:
                    return std::nullopt;
                case FolderOutcome::Kind::noFolderName:
                case FolderOutcome::Kind::openFailed:
                case FolderOutcome::Kind::writeFailed:
                case FolderOutcome::Kind::keptExisting:
                case FolderOutcome::Kind::backupFailed:
                    return (problem (err, name, outcome.failureReason), std::nullopt);
            }

            // The planned lines become a preset's text in memory and are read back as a preset, so
            // that runRender treats a folder and a preset file alike from here on. The folder goes
            // along because the text comes from no file.
            return readPreset (buildPresetDocument (getEntries (outcome.lines), presetTemplateText).text, folder);
        }

        // Always two decimals: 1.5 becomes "1.50 s".
        juce::String describeSeconds (double seconds) { return juce::String (seconds, 2) + " s"; }
    } // namespace

    // Takes the first operand only, so options.folders must not be empty. Failures up to the
    // reading end the run before anything is rendered or written.
    int runRender (const BatchOptions& options, std::ostream& out, std::ostream& err)
    {
        const auto operand = resolveOperand (options.folders.front(), err);

        if (! operand.has_value())
            return batchSomeFolderFailed;

        const auto name = operand->getFullPathName();
        auto reading = operand->isDirectory() ? readFolderPlan (options, *operand, err) : readPresetFile (*operand);

        // Empty only for a folder whose plan failed, which readFolderPlan has already explained. A
        // preset file that cannot be read arrives as a reading with readable false, and is
        // reported next.
        if (! reading.has_value())
            return batchSomeFolderFailed;

        if (! reading->readable)
            return (problem (err, name, "cannot read the preset: " + reading->error), batchSomeFolderFailed);

        // Findings and notices are said but leave the exit status alone, unlike in runCheck, where
        // a finding fails the run.
        for (auto& finding : reading->findings)
            problem (err, name, finding);

        for (auto& notice : reading->notices)
            problem (err, name, "not played: " + notice);

        RenderRequest request;
        request.notes = options.render;
        request.release = options.release;
        request.rate = options.rate;
        const auto result = renderPreset (*reading, request);
        auto status = batchSucceeded;

        // A sample problem fails the status without stopping the run: the audio that was rendered
        // is still written below.
        for (auto& sampleProblem : result.problems)
        {
            problem (err, name, sampleProblem);
            status = batchSomeFolderFailed;
        }

        const auto outputText = juce::String::fromUTF8 (options.output.data(), (int) options.output.size());
        const auto resolvedOutput = resolveFolderArgument (outputText);
        const auto outputFile = resolvedOutput.folder;
        auto error = resolvedOutput.failureReason;

        // Nothing is written where the output's name did not resolve. Both kinds of failure end up
        // in error and share the report below.
        if (error.isEmpty())
            if (const auto written = writeRenderedWav (outputFile, result.audio, result.sampleRate); written.failed())
                error = written.getErrorMessage();

        // A default File means the name led to no path, so the output is shown as it was given.
        if (error.isNotEmpty())
            return (problem (err,
                             outputFile == juce::File() ? outputText : outputFile.getFullPathName(),
                             "cannot write it: " + error),
                    batchSomeFolderFailed);

        // Also printed after sample problems, so the line tells that the file was written, not
        // that the run succeeded. The length is samples over rate: 88200 at 44100 Hz gives "2.00
        // s".
        if (! options.quiet)
            out << (outputFile.getFullPathName() + ": " + plural ((int) options.render.size(), "note", "notes") + ", "
                    + describeSeconds (result.audio.getNumSamples() / result.sampleRate) + " at "
                    + juce::String (juce::roundToInt (result.sampleRate)) + " Hz\n")
                       .toStdString();

        return status;
    }

    // Goes through every operand even after a failure. The status is only ever changed to failed,
    // so a good preset later in the list cannot hide an earlier bad one.
    int runCheck (const BatchOptions& options, std::ostream& out, std::ostream& err)
    {
        auto status = batchSucceeded;

        for (auto& argument : options.folders)
        {
            const auto operand = resolveOperand (argument, err);

            if (! operand.has_value())
            {
                status = batchSomeFolderFailed;
                continue;
            }

            const auto name = operand->getFullPathName();

            // runRender plans a folder, but here there must be a preset already written to check.
            if (operand->isDirectory())
            {
                problem (err, name, "a folder, not a preset");
                status = batchSomeFolderFailed;
                continue;
            }

            const auto reading = readPresetFile (*operand);
            const auto findings = checkPreset (reading);

            // For an unreadable preset the findings carry the reason, and only the wording
            // changes.
            for (auto& finding : findings)
                problem (err, name, reading.readable ? finding : "cannot read the preset: " + finding);

            // The findings alone decide between failure and the success line; readable is not
            // asked again.
            if (! findings.isEmpty())
                status = batchSomeFolderFailed;
            else if (! options.quiet)
                out << (name + ": plays as written, " + plural ((int) reading.zones.size(), "sample", "samples") + "\n")
                           .toStdString();
        }

        return status;
    }
} // namespace sorvane
