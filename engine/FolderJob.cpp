// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderJob.h"

#include "native/VolumeTop.h"

#include "files/PresetFileWriter.h"

#include <algorithm>

namespace sorvane
{
    juce::File getPresetFileFor (const juce::File& folder)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + folder.getFileName()
                           + ".dspreset");
    }

    bool isVolumeTop (const juce::File& folder)
    {
        // "/" has no name, and the framework names a Windows drive's top "D:" (a colon, which no
        // Windows file name may hold).
        const auto name = folder.getFileName();

        if (isDriveTopName (name))
            return true;

        return name.isEmpty() || folder.getParentDirectory() == folder;
    }

    int getMaxSamplesFrom (int startNote) { return std::max (1, 128 - startNote); }

    namespace
    {
        FolderOutcome refused (const juce::File& folder, FolderOutcome::Kind kind, const juce::String& reason)
        {
            FolderOutcome outcome;
            outcome.kind = kind;
            outcome.presetFile = getPresetFileFor (folder);
            outcome.failureReason = reason;
            return outcome;
        }
    } // namespace

    std::optional<FolderOutcome> refuseNamedFolder (const juce::File& folder)
    {
        if (isVolumeTop (folder))
            return refused (folder, FolderOutcome::Kind::noFolderName, {});

        return {};
    }

    std::optional<FolderOutcome> refuseListing (const juce::File& folder, const FolderContents& contents)
    {
        if (! contents.readToEnd)
            return refused (folder, FolderOutcome::Kind::readFailed, contents.readError);

        if (isVolumeTop (folder) && ! contents.samplePaths.isEmpty())
            return refused (folder, FolderOutcome::Kind::noFolderName, {});

        return {};
    }

    std::optional<FolderOutcome>
        keepExistingPreset (const juce::File& folder, const FolderContents& contents, WritingPolicy policy)
    {
        if (policy.replacing != Replacing::keepExisting || contents.samplePaths.isEmpty())
            return {};

        const auto replacement = prepareReplacement (getPresetFileFor (folder), policy);

        switch (replacement.step)
        {
            case Replacement::Step::keep:
                return refused (folder, FolderOutcome::Kind::keptExisting, {});

            case Replacement::Step::lookUpFailed:
            case Replacement::Step::backupFailed:
                return refused (folder, FolderOutcome::Kind::writeFailed, replacement.failureReason);

            case Replacement::Step::goAhead:
                break;
        }

        return {};
    }

    FolderOutcome
        planFolder (const juce::File& folder, const FolderContents& contents, FolderOutcome planned, bool foundSamples)
    {
        if (auto refusal = refuseListing (folder, contents))
            return *refusal;

        auto plan = std::move (planned);
        plan.presetFile = getPresetFileFor (folder);
        plan.failureReason = contents.readError;
        plan.kind = ! foundSamples ? (contents.readError.isEmpty() ? FolderOutcome::Kind::noAudioFiles
                                                                   : FolderOutcome::Kind::openFailed)
                    // A folder with any problem gets no preset, and its old one stays as it was.
                    : std::any_of (plan.diagnostics.begin(),
                                   plan.diagnostics.end(),
                                   [] (const Diagnostic& d) { return d.severity == Diagnostic::Severity::problem; })
                        ? FolderOutcome::Kind::problems
                        : FolderOutcome::Kind::planned;
        return plan;
    }

    FolderOutcome writePlan (const juce::File& folder,
                             const FolderContents& contents,
                             FolderOutcome plan,
                             const juce::String& templateText,
                             WritingPolicy policy)
    {
        using Kind = FolderOutcome::Kind;

        if (plan.kind == Kind::readFailed || plan.kind == Kind::noFolderName)
            return plan;

        // A preset to be kept is kept whatever its folder's samples came to.
        if (auto kept = plan.kind != Kind::noAudioFiles && plan.kind != Kind::openFailed
                            ? keepExistingPreset (folder, contents, policy)
                            : std::nullopt)
            return *kept;

        if (plan.kind != Kind::planned)
            return plan;

        if (policy.replacing == Replacing::backUp)
        {
            const auto replacement = prepareReplacement (plan.presetFile, policy);
            plan.backupFile = replacement.backupFile;

            if (replacement.step != Replacement::Step::goAhead)
            {
                plan.kind =
                    replacement.step == Replacement::Step::backupFailed ? Kind::backupFailed : Kind::writeFailed;
                plan.failureReason = replacement.failureReason;
                return plan;
            }
        }

        if (policy.writing == Writing::planOnly)
        {
            plan.numEntries = (int) plan.lines.size();
            return plan;
        }

        const auto document = buildPresetDocument (getEntries (plan.lines), templateText);
        plan.numEntries = document.numEntries;

        const auto written = replaceFileWithText (plan.presetFile, document.text);
        plan.kind = written ? Kind::written : Kind::writeFailed;
        plan.failureReason = written ? juce::String() : written.getErrorMessage();
        return plan;
    }

    FolderOutcome finishFolder (const juce::File& folder,
                                const FolderContents& contents,
                                FolderOutcome planned,
                                bool foundSamples,
                                const juce::String& templateText,
                                WritingPolicy policy)
    {
        return writePlan (
            folder, contents, planFolder (folder, contents, std::move (planned), foundSamples), templateText, policy);
    }

    FolderOutcome makeOrderedPreset (const juce::File& folder,
                                     const FolderContents& contents,
                                     int startNote,
                                     const juce::String& templateText,
                                     WritingPolicy policy)
    {
        FolderOutcome planned;
        planned.lines = makeLines (assignNotes (contents.samplePaths, startNote), ValueSource::order);
        return finishFolder (
            folder, contents, std::move (planned), ! contents.samplePaths.isEmpty(), templateText, policy);
    }

    FolderOutcome createPresetFile (const juce::File& folder, int startNote, const juce::String& templateText)
    {
        if (auto refusal = refuseNamedFolder (folder))
            return *refusal;

        return makeOrderedPreset (folder,
                                  readFolderContents (folder, getMaxSamplesFrom (startNote)),
                                  startNote,
                                  templateText,
                                  Writing::write);
    }
} // namespace sorvane
