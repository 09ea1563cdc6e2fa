// SPDX-License-Identifier: GPL-3.0-or-later
#include "MappedFolderJob.h"

#include "SampleFileReading.h"

#include <set>
#include <string_view>
#include <unordered_set>

namespace sorvane
{
    // Once a folder's preset has been found not to be there, the steps after need not look again.
    static Replacing noPresetToKeep (WritingPolicy policy)
    {
        return policy.replacing == Replacing::keepExisting ? Replacing::replace : policy.replacing;
    }

    // A choice for a sample the listing no longer holds is named, and has nothing to apply to;
    // one for a sample not read yet is kept for when it is.
    static std::vector<Diagnostic> tellChoicesDropped (const FolderContents& contents, const MapOptions& options)
    {
        std::vector<Diagnostic> dropped;

        if (options.sampleChoices.empty())
            return dropped;

        // The names the listing holds, as the bytes after each path's last separator: a folder may
        // list a thousand.
        std::unordered_set<std::string_view> listed (2 * (size_t) contents.samplePaths.size());

        for (auto& path : contents.samplePaths)
        {
            const std::string_view bytes (path.toRawUTF8(), path.getNumBytesAsUTF8());
            const auto separator = bytes.find_last_of (juce::File::getSeparatorChar() == '\\' ? "\\/" : "/");
            listed.insert (separator == std::string_view::npos ? bytes : bytes.substr (separator + 1));
        }

        for (auto& [fileName, choice] : options.sampleChoices)
            if (! choice.isEmpty()
                && listed.count (std::string_view (fileName.toRawUTF8(), fileName.getNumBytesAsUTF8())) == 0)
                dropped.push_back (
                    aboutFile (Diagnostic::Kind::choiceForMissingSample, fileName, Diagnostic::Severity::notice));

        return dropped;
    }

    void measureWantedLoudness (const FolderContents& contents,
                                const MapOptions& options,
                                std::vector<SampleReading>& readings)
    {
        // Before any sample is left out for a problem, which its loudness may settle.
        auto unsettled = options;
        unsettled.leaveOutProblems = false;
        const auto wanted = mapSamples (readings, unsettled).loudnessWanted;

        if (wanted.empty())
            return;

        const std::set<juce::String> names (wanted.begin(), wanted.end());

        for (size_t i = 0; i < readings.size() && i < (size_t) contents.samplePaths.size(); ++i)
            if (names.count (readings[i].fileName) != 0 && readings[i].file.opened)
                readings[i].file =
                    readSampleFile (juce::File::createFileWithoutCheckingPath (contents.samplePaths[(int) i]),
                                    Listening::loudnessAlone);
    }

    Listening getListening (const MapOptions& options)
    {
        // Drums have no pitch to hear, nor a sustain to loop, but their loudness tells velocity
        // layers from takes.
        if (options.mode == MapMode::drums)
            return Listening::loudness;

        if (options.loops && options.findLoops)
            return Listening::withLoops;

        // Without the pitch check, a note's samples told apart by numbers alone still need their
        // loudness to tell layers from takes, and layers named in the files it to place them.
        return options.mode == MapMode::pitch || options.checkPitch ? Listening::yes : Listening::loudnessAlone;
    }

    FolderOutcome makeMappedPreset (const juce::File& folder,
                                    const FolderContents& contents,
                                    const MapOptions& options,
                                    const juce::String& templateText,
                                    WritingPolicy policy,
                                    const std::function<void()>& sampleRead)
    {
        // Nothing is read of a folder that gets no preset whatever its samples say.
        if (auto refusal = refuseListing (folder, contents))
            return *refusal;

        // A preset that is to be kept spares the reading too.
        if (auto kept = keepExistingPreset (folder, contents, policy))
            return *kept;

        // Where the mapping listens to the audio, each file is read once for its chunks and its
        // pitch. Where it would measure every file's loudness alone, the chunks are read first
        // and the loudness then of those files alone whose loudness the map takes: the same map,
        // for a fraction of the reading where few notes hold numbered samples.
        const auto listening = getListening (options);
        const auto first = listening == Listening::loudnessAlone ? Listening::no : listening;
        const FileNoteReader read = [first, &sampleRead] (const juce::File& file)
        {
            auto note = readSampleFile (file, first);

            if (sampleRead)
                sampleRead();

            return note;
        };

        auto readings = readSamples (contents.samplePaths, read);

        if (first != listening)
            measureWantedLoudness (contents, options, readings);

        // The preset to be kept was looked for already.
        return writePlan (folder,
                          contents,
                          planMappedFolder (folder, contents, readings, options),
                          templateText,
                          { policy.writing, noPresetToKeep (policy) });
    }

    FolderOutcome planMappedFolder (const juce::File& folder,
                                    const FolderContents& contents,
                                    const std::vector<SampleReading>& readings,
                                    const MapOptions& options)
    {
        auto map = mapSamples (readings, options);

        FolderOutcome planned;
        planned.lines = std::move (map.lines);
        planned.diagnostics = tellChoicesDropped (contents, options);
        planned.diagnostics.insert (planned.diagnostics.end(), map.diagnostics.begin(), map.diagnostics.end());
        planned.middleC = map.middleC;

        // A folder of companion files alone has no samples.
        const auto found = ! planned.lines.empty() || hasProblems (planned.diagnostics);
        return planFolder (folder, contents, std::move (planned), found);
    }

    FolderOutcome planMappedPreset (const juce::File& folder,
                                    const FolderContents& contents,
                                    const std::vector<SampleReading>& readings,
                                    const MapOptions& options,
                                    const juce::String& templateText,
                                    WritingPolicy policy)
    {
        if (auto refusal = refuseListing (folder, contents))
            return *refusal;

        if (auto kept = keepExistingPreset (folder, contents, policy))
            return *kept;

        return writePlan (folder,
                          contents,
                          planMappedFolder (folder, contents, readings, options),
                          templateText,
                          { policy.writing, noPresetToKeep (policy) });
    }
} // namespace sorvane
