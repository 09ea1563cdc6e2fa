// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportModel.h"

namespace sorvane
{
    const char* const importReadOnlyWords =
        "An imported instrument is shown as its source maps it: its zones and options are not edited here.";

    ImportView makeImportView (const ImportOutcome& outcome, const MapOptions& options)
    {
        ImportView view;

        for (auto& group : outcome.instrument.groups)
        {
            for (auto& sample : group.samples)
            {
                MapLine line;
                line.entry = sample.entry;
                line.root = ValueSource::file;
                line.tuning = sample.entry.tuningCents != 0 ? ValueSource::file : ValueSource::none;
                line.loop = sample.entry.loop.has_value() ? ValueSource::file : ValueSource::none;
                line.start = sample.entry.start.has_value() ? ValueSource::file : ValueSource::none;
                view.lines.push_back (line);
            }
        }

        // The map's own rules for drawing and listing lines, with no diagnostics of the mapping's:
        // an import's words are its own.
        view.model = makeMapModel (view.lines, {}, options);

        for (auto& row : view.model.rows)
            row.source = "source";

        const auto addProblem = [&] (const juce::String& words, Diagnostic::Severity severity)
        {
            MapProblem problem;
            problem.diagnostic.severity = severity;
            problem.words = words;
            view.model.problems.push_back (problem);
        };

        if (outcome.unpackedKit != juce::File() && outcome.instrument.groups.empty()
            && outcome.kind == ImportOutcome::Kind::planned)
            addProblem ("The kit is read once Create has unpacked the archive into "
                            + outcome.unpackedKit.getFullPathName(),
                        Diagnostic::Severity::notice);

        for (auto& problem : outcome.instrument.problems)
            addProblem (problem, Diagnostic::Severity::problem);

        for (auto& notice : outcome.instrument.notices)
            addProblem (notice, Diagnostic::Severity::notice);

        view.model.hasProblems = ! outcome.instrument.problems.isEmpty() || outcome.kind == ImportOutcome::Kind::failed;
        return view;
    }

    juce::String getImportName (const juce::File& source, const ImportOutcome& outcome, bool onePresetOfMany)
    {
        if (! onePresetOfMany || outcome.presetFile == juce::File())
            return source.getFileName();

        return outcome.presetFile.getFileNameWithoutExtension();
    }
} // namespace sorvane
