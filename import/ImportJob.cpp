// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportJob.h"

#include "HydrogenKit.h"
#include "KitArchive.h"
#include "SfzImport.h"

#include "files/PresetFileWriter.h"
#include "preset/PresetTemplate.h"

namespace sorvane
{
    namespace
    {
        ImportOutcome fail (ImportOutcome outcome, const juce::String& problem)
        {
            outcome.kind = ImportOutcome::Kind::failed;
            outcome.instrument.problems.add (problem);
            return outcome;
        }
    } // namespace

    SourceKind getSourceKind (const juce::File& source)
    {
        if (source.isDirectory())
            return source.getChildFile ("drumkit.xml").existsAsFile() ? SourceKind::hydrogenKit : SourceKind::unknown;

        if (source.hasFileExtension ("h2drumkit"))
            return SourceKind::hydrogenArchive;

        if (source.hasFileExtension ("sfz"))
            return SourceKind::sfz;

        if (source.hasFileExtension ("sf2"))
            return SourceKind::soundFont;

        return SourceKind::unknown;
    }

    ImportOutcome importSource (const juce::File& source, const juce::File& outputFolder, WritingPolicy policy)
    {
        ImportOutcome outcome;
        const auto planOnly = policy.writing == Writing::planOnly;

        switch (getSourceKind (source))
        {
            case SourceKind::hydrogenKit:
                outcome.instrument = importHydrogenKit (source);
                break;

            case SourceKind::hydrogenArchive:
            {
                const auto unpacked = unpackKitArchive (source, planOnly);
                outcome.unpackedKit = unpacked.kitFolder;

                if (unpacked.error.isNotEmpty())
                    return fail (outcome, "cannot unpack the archive: " + unpacked.error);

                // A plan writes nothing, so the kit it would unpack is not read.
                if (planOnly)
                {
                    outcome.kind = ImportOutcome::Kind::planned;
                    outcome.presetFile =
                        getNamedChild (unpacked.kitFolder, unpacked.kitFolder.getFileName() + ".dspreset");
                    return outcome;
                }

                outcome.instrument = importHydrogenKit (unpacked.kitFolder);
                break;
            }

            case SourceKind::sfz:
                outcome.instrument = importSfz (source);
                break;

            case SourceKind::soundFont:
                return fail (outcome, "SoundFont 2 files cannot be imported yet");

            case SourceKind::unknown:
                return fail (outcome,
                             "not a Hydrogen kit (a folder with a drumkit.xml, or a .h2drumkit) nor an .sfz file");
        }

        auto& instrument = outcome.instrument;

        if (! instrument.problems.isEmpty())
            return outcome;

        const auto presetFolder = instrument.presetFile.getParentDirectory();
        outcome.presetFile = outputFolder == juce::File()
                                 ? instrument.presetFile
                                 : getNamedChild (outputFolder, instrument.presetFile.getFileName());
        const auto document = buildInstrumentDocument (instrument.groups, presetTemplateText);
        outcome.numEntries = document.numEntries;
        const auto replacement = prepareReplacement (outcome.presetFile, policy);
        outcome.backupFile = replacement.backupFile;

        switch (replacement.step)
        {
            case Replacement::Step::goAhead:
                break;
            case Replacement::Step::keep:
                outcome.kind = ImportOutcome::Kind::keptExisting;
                return outcome;
            case Replacement::Step::lookUpFailed:
                return fail (outcome, "cannot look for the preset there: " + replacement.failureReason);
            case Replacement::Step::backupFailed:
                return fail (outcome, "cannot back up the preset there: " + replacement.failureReason);
        }

        if (planOnly)
        {
            outcome.kind = ImportOutcome::Kind::planned;
            return outcome;
        }

        // The samples go first, so that a preset is never written without them.
        if (outputFolder != juce::File())
        {
            for (auto& sample : instrument.samples)
            {
                auto copy = outputFolder;

                for (auto& part : juce::StringArray::fromTokens (getPathBelow (sample, presetFolder), "/", ""))
                    copy = getNamedChild (copy, part);

                if (copy == sample)
                    continue;

                if (const auto made = copy.getParentDirectory().createDirectory(); made.failed())
                    return fail (outcome, copy.getParentDirectory().getFullPathName() + ": " + made.getErrorMessage());

                if (const auto copied = replaceFileWithCopyOf (copy, sample); copied.failed())
                    return fail (outcome, copy.getFullPathName() + ": " + copied.getErrorMessage());
            }
        }

        if (const auto written = replaceFileWithText (outcome.presetFile, document.text); written.failed())
            return fail (outcome, "cannot write the preset: " + written.getErrorMessage());

        outcome.kind = ImportOutcome::Kind::written;
        return outcome;
    }
} // namespace sorvane
