// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImportJob.h"

#include "HydrogenKit.h"
#include "KitArchive.h"
#include "SfzImport.h"
#include "SoundFontImport.h"
#include "SourcePaths.h"

#include "files/FolderNames.h"
#include "files/PresetFileWriter.h"
#include "preset/PresetTemplate.h"

#include <atomic>
#include <memory>
#include <thread>
#include <unordered_set>

namespace sorvane
{
    namespace
    {
        struct PathHash
        {
            size_t operator() (const juce::String& path) const noexcept { return (size_t) path.hashCode64(); }
        };

        ImportOutcome fail (ImportOutcome outcome, const juce::String& problem)
        {
            outcome.kind = ImportOutcome::Kind::failed;
            outcome.instrument.problems.add (problem);
            return outcome;
        }

        // Looks at what is where the preset goes, as policy asks; false, with the outcome said,
        // where it is not to be written.
        bool prepareToWrite (ImportOutcome& outcome, WritingPolicy policy)
        {
            const auto replacement = prepareReplacement (outcome.presetFile, policy);
            outcome.backupFile = replacement.backupFile;

            switch (replacement.step)
            {
                case Replacement::Step::goAhead:
                    return true;
                case Replacement::Step::keep:
                    outcome.kind = ImportOutcome::Kind::keptExisting;
                    return false;
                case Replacement::Step::lookUpFailed:
                    outcome = fail (outcome, "cannot look for the preset there: " + replacement.failureReason);
                    return false;
                case Replacement::Step::backupFailed:
                    outcome = fail (outcome, "cannot back up the preset there: " + replacement.failureReason);
                    return false;
            }

            return false;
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
                // A SoundFont holds many presets, which importSourcePresets writes.
                return importSourcePresets (source, outputFolder, policy, {}).front();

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

        if (! prepareToWrite (outcome, policy))
            return outcome;

        if (planOnly)
        {
            outcome.kind = ImportOutcome::Kind::planned;
            return outcome;
        }

        // The samples go first, all together, so that a preset is never written without them.
        if (outputFolder != juce::File())
        {
            std::vector<FileToWrite> copies;

            for (auto& sample : instrument.samples)
            {
                auto copy = outputFolder;

                for (auto& part : juce::StringArray::fromTokens (getPathBelow (sample, presetFolder), "/", ""))
                    copy = getNamedChild (copy, part);

                if (copy == sample)
                    continue;

                if (const auto made = makeFolders (copy.getParentDirectory()); made.failed())
                    return fail (outcome, copy.getParentDirectory().getFullPathName() + ": " + made.getErrorMessage());

                copies.push_back ({ copy, [sample] (juce::OutputStream& out) { return writeCopyOf (sample, out); } });
            }

            if (const auto copied = replaceFilesWith (copies); copied.result.failed())
                return fail (outcome, copied.result.getErrorMessage());
        }

        if (const auto written = replaceFileWithText (outcome.presetFile, document.text); written.failed())
            return fail (outcome, "cannot write the preset: " + written.getErrorMessage());

        outcome.kind = ImportOutcome::Kind::written;
        return outcome;
    }

    std::vector<ImportOutcome> importSourcePresets (const juce::File& source,
                                                    const juce::File& outputFolder,
                                                    WritingPolicy policy,
                                                    const std::vector<PresetNumber>& chosen,
                                                    const std::atomic<bool>* stop)
    {
        if (getSourceKind (source) != SourceKind::soundFont)
            return { importSource (source, outputFolder, policy) };

        const auto planOnly = policy.writing == Writing::planOnly;
        // A write once begun ends, so that no preset is left half written.
        const auto stopped = [stop, planOnly] { return planOnly && stop != nullptr && stop->load(); };
        auto mapped = std::make_unique<juce::MemoryMappedFile> (source, juce::MemoryMappedFile::readOnly);
        juce::MemoryBlock bytes;

        // A font that could not be mapped (or an empty one) is read through a stream, which gives
        // the system's reason where it cannot be read either.
        if (mapped->getData() == nullptr)
            if (const auto error = readSourceFile (source, bytes); error.isNotEmpty())
                return { fail ({}, error) };

        const auto* data = mapped->getData() != nullptr ? mapped->getData() : bytes.getData();
        const auto size = mapped->getData() != nullptr ? mapped->getSize() : bytes.getSize();
        const auto font = readSoundFont (data, size);

        if (font.error.isNotEmpty())
            return { fail ({}, font.error) };

        const auto folder = getNamedChild (outputFolder == juce::File() ? source.getParentDirectory() : outputFolder,
                                           source.getFileNameWithoutExtension());
        auto plan = planSoundFont (font, folder, chosen, planOnly ? stop : nullptr);
        std::vector<ImportOutcome> outcomes;

        if (stopped())
            return {};

        for (auto& number : chosen)
            if (std::none_of (font.presets.begin(),
                              font.presets.end(),
                              [&] (const SoundFontPreset& p)
                              { return p.bank == number.bank && p.program == number.program; }))
                outcomes.push_back (
                    fail ({}, "no preset " + juce::String (number.bank) + ":" + juce::String (number.program)));

        if (plan.presets.empty() && outcomes.empty())
            outcomes.push_back (fail ({}, "no preset in the font"));

        // Held by path, as a font's thousands of samples make a tree of files slow to search; a
        // sample's file is the same path in every preset that names it.
        std::unordered_set<juce::String, PathHash> samplesNeeded;
        const auto firstPreset = outcomes.size();

        for (auto& instrument : plan.presets)
        {
            ImportOutcome outcome;
            outcome.presetFile = instrument.presetFile;
            outcome.instrument = std::move (instrument);

            if (! outcome.instrument.problems.isEmpty())
            {
                outcomes.push_back (std::move (outcome));
                continue;
            }

            // A font's preset has a group for each filter its zones have.
            for (auto& group : outcome.instrument.groups)
                outcome.numEntries += (int) group.samples.size();

            if (prepareToWrite (outcome, policy))
            {
                outcome.kind = ImportOutcome::Kind::planned;

                for (auto& file : outcome.instrument.samples)
                    samplesNeeded.insert (file.getFullPathName());
            }

            outcomes.push_back (std::move (outcome));
        }

        if (planOnly)
            return outcomes;

        // The samples go first, all together, so that a preset is never written without them; a
        // sample kept with --no-clobber is left as it is.
        std::vector<FileToWrite> sampleFiles;
        juce::String sampleProblem;
        juce::File madeFolder;

        for (auto& [file, index] : plan.samples)
        {
            if (samplesNeeded.count (file.getFullPathName()) == 0
                || (policy.replacing == Replacing::keepExisting && file.existsAsFile()))
                continue;

            // The samples share a folder, which is made (or found) once.
            if (const auto parent = file.getParentDirectory(); parent != madeFolder)
            {
                if (const auto made = makeFolders (parent); made.failed())
                {
                    sampleProblem = parent.getFullPathName() + ": " + made.getErrorMessage();
                    break;
                }

                madeFolder = parent;
            }

            sampleFiles.push_back ({ file,
                                     [&, index = index] (juce::OutputStream& out)
                                     {
                                         return writeSampleWav (font, data, size, font.samples[(size_t) index], out)
                                                    ? juce::Result::ok()
                                                    : juce::Result::fail ("cannot write");
                                     } });
        }

        // The presets' documents are made while the samples are written, as the samples wait on the
        // disk and the documents on the processor; they are written only once the samples are in place.
        std::vector<juce::MemoryBlock> documents (outcomes.size());
        std::atomic<size_t> nextDocument { firstPreset };
        const auto makeDocuments = [&]
        {
            for (auto i = nextDocument++; i < outcomes.size(); i = nextDocument++)
                if (outcomes[i].kind == ImportOutcome::Kind::planned)
                    documents[i] =
                        toCrLfUtf8 (buildInstrumentDocument (outcomes[i].instrument.groups, presetTemplateText).text);
        };
        std::vector<std::thread> documentMakers;

        for (int t = 0; t < 2; ++t)
            documentMakers.emplace_back (makeDocuments);

        if (sampleProblem.isEmpty())
            sampleProblem = replaceFilesWith (sampleFiles).result.getErrorMessage();

        for (auto& maker : documentMakers)
            maker.join();

        // Unmapping a large font takes a while, as every page the samples were written from is let
        // go; nothing reads it any more, so it is let go while the presets are written.
        std::thread unmapping ([font = std::move (mapped)]() mutable { font.reset(); });

        std::vector<const juce::MemoryBlock*> toWriteDocuments;
        std::vector<ImportOutcome*> toWrite;
        std::vector<FileToWrite> presetFiles;

        for (size_t i = firstPreset; i < outcomes.size(); ++i)
        {
            auto& outcome = outcomes[i];

            if (outcome.kind != ImportOutcome::Kind::planned)
                continue;

            if (sampleProblem.isNotEmpty())
            {
                outcome = fail (outcome, sampleProblem);
                continue;
            }

            toWrite.push_back (&outcome);
            toWriteDocuments.push_back (&documents[i]);
        }

        for (size_t i = 0; i < toWrite.size(); ++i)
            presetFiles.push_back ({ toWrite[i]->presetFile,
                                     [&text = *toWriteDocuments[i]] (juce::OutputStream& out)
                                     {
                                         // A failed write is the stream's to report.
                                         out.write (text.getData(), text.getSize());
                                         return juce::Result::ok();
                                     } });

        // A failure after every preset is in place (the folder's sync) fails them all, as it fails
        // one preset written alone.
        const auto presetsWritten = replaceFilesWith (presetFiles);

        for (size_t i = 0; i < toWrite.size(); ++i)
        {
            if (presetsWritten.result.wasOk()
                || (i < presetsWritten.numInPlace && presetsWritten.numInPlace < toWrite.size()))
                toWrite[i]->kind = ImportOutcome::Kind::written;
            else
                *toWrite[i] = fail (*toWrite[i], "cannot write the preset: " + presetsWritten.result.getErrorMessage());
        }

        unmapping.join();
        return outcomes;
    }
} // namespace sorvane
