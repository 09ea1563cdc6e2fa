// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderJob.h"

#include "native/VolumeTop.h"

#include "files/PresetFileWriter.h"
#include "files/Utf8.h"

#include <algorithm>
#include <functional>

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

    const char* const volumeTopReason = "the top folder of a drive has no name to give its preset";

    juce::File getBackupFileFor (const juce::File& file) { return juce::File (file.getFullPathName() + "~"); }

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
            return refused (folder, FolderOutcome::Kind::noFolderName, volumeTopReason);

        return {};
    }

    std::optional<FolderOutcome> refuseListing (const juce::File& folder, const FolderContents& contents)
    {
        if (! contents.readToEnd)
            return refused (folder, FolderOutcome::Kind::readFailed, contents.readError);

        if (isVolumeTop (folder) && ! contents.samplePaths.isEmpty())
            return refused (folder, FolderOutcome::Kind::noFolderName, volumeTopReason);

        return {};
    }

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

    std::optional<ExistingPreset> findExistingPreset (const juce::File& presetFile)
    {
        if (! presetFile.existsAsFile())
            return {};

        ExistingPreset existing;
        existing.modified = presetFile.getLastModificationTime();

        // Preset files are small; a line per sample, as Decent Sampler's editor and this program
        // write them, or several on a line.
        const auto text = presetFile.loadFileAsString();

        for (auto at = text.indexOf ("<sample "); at >= 0; at = text.indexOf (at + 1, "<sample "))
            ++existing.numSamples;

        // The groups hold the lines, at whatever depth a preset's author put them.
        const std::function<void (const juce::XmlElement&)> addPaths = [&] (const juce::XmlElement& element)
        {
            if (element.hasTagName ("sample") && element.hasAttribute ("path"))
                existing.samplePaths.addIfNotAlreadyThere (element.getStringAttribute ("path"));

            for (auto* child : element.getChildIterator())
                addPaths (*child);
        };

        if (const auto xml = juce::parseXML (text))
            addPaths (*xml);

        return existing;
    }

    std::vector<FolderVisit> walkFolders (const juce::File& top, int maxSamples, bool recursive, SampleFormats formats)
    {
        std::vector<FolderVisit> visits;
        std::vector<FolderVisit> toVisit { { top, {}, {} } };

        while (! toVisit.empty())
        {
            auto next = std::move (toVisit.back());
            toVisit.pop_back();

            if (next.unusableName.isNotEmpty())
            {
                visits.push_back (std::move (next));
                continue;
            }

            next.contents = readFolderContents (next.folder, maxSamples, recursive, formats);

            // The sub-folders to visit next, in order. Names that are not valid UTF-8 cannot be
            // turned into a path, so they are handed back as such.
            const auto& names = next.contents.subFolderNames;

            for (auto name = names.rbegin(); name != names.rend(); ++name)
            {
                if (isValidUtf8 (name->data(), name->size()))
                    toVisit.push_back (
                        { next.folder.getChildFile (juce::String::fromUTF8 (name->data(), (int) name->size())),
                          {},
                          {} });
                else
                    toVisit.push_back (
                        { {},
                          next.folder.getFullPathName() + juce::File::getSeparatorString() + showAsText (*name),
                          {} });
            }

            visits.push_back (std::move (next));
        }

        return visits;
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
