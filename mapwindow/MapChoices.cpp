// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapChoices.h"

#include "engine/MappedFolderJob.h"

#include <set>

namespace sorvane
{
    namespace
    {
        juce::String textOf (const FolderChoices& choices)
        {
            return choices.isEmpty() ? juce::String() : formatFolderChoices (choices);
        }
    } // namespace

    MapOptions openWithChoices (const juce::File& folder,
                                const MapOptions& fromControls,
                                const ChoicesReading& reading,
                                KeptChoices& kept)
    {
        kept = {};
        kept.openedWith = fromControls;

        if (reading.refusal.has_value())
        {
            kept.refused = reading.refusal;
            kept.notices.push_back (describeRefusal (folder, *reading.refusal));
            return fromControls;
        }

        if (! reading.found)
            return fromControls;

        const auto options = withFolderChoices (fromControls, reading.choices);
        kept.savedText = textOf (reading.choices);
        return options;
    }

    FolderChoices getChoicesToKeep (const MapOptions& options, const FolderContents& contents, const KeptChoices& kept)
    {
        std::set<juce::String> listed;

        for (auto& path : contents.samplePaths)
            listed.insert (juce::File (path).getFileName());

        auto chosen = options;
        chosen.sampleChoices.clear();
        chosen.rootChoices.clear();

        // A choice for a sample no longer listed is dropped here, as it was named in the plan.
        for (auto& [name, choice] : options.sampleChoices)
            if (! choice.isEmpty() && listed.count (name) > 0)
                chosen.sampleChoices[name] = choice;

        for (auto& [name, root] : options.rootChoices)
            if (listed.count (name) > 0)
                chosen.rootChoices[name] = root;

        const auto& was = kept.openedWith;
        const auto sameFolderOptions =
            options.mode == was.mode && options.middleC == was.middleC && options.findMiddleC == was.findMiddleC
            && options.spread == was.spread && options.loops == was.loops && options.findLoops == was.findLoops
            && options.mendLoops == was.mendLoops && options.checkPitch == was.checkPitch
            && options.tuneByAudio == was.tuneByAudio && options.trimSilence == was.trimSilence
            && options.layersByLoudness == was.layersByLoudness && options.choke == was.choke;

        if (chosen.sampleChoices.empty() && chosen.rootChoices.empty() && sameFolderOptions)
            return {};

        return getFolderChoices (chosen, MapOptions {});
    }

    juce::String saveChoices (const juce::File& folder,
                              const MapOptions& options,
                              const FolderContents& contents,
                              KeptChoices& kept)
    {
        if (kept.refused.has_value())
            return {};

        const auto choices = getChoicesToKeep (options, contents, kept);
        const auto text = textOf (choices);

        if (text == kept.savedText)
            return {};

        if (const auto result = writeFolderChoices (folder, choices); result.failed())
            return getChoicesFile (folder).getFullPathName() + ": the choices could not be kept ("
                   + result.getErrorMessage() + ")";

        kept.savedText = text;
        return {};
    }

    std::pair<FolderOutcome, MapModel> planWithChoices (const FolderReading::Snapshot& snapshot,
                                                        const MapOptions& options,
                                                        const std::vector<Diagnostic>& choicesNotices)
    {
        const auto readings = snapshot.getReadSoFar();
        auto plan = planMappedFolder (snapshot.folder, snapshot.contents, readings, options);
        plan.diagnostics.insert (plan.diagnostics.begin(), choicesNotices.begin(), choicesNotices.end());
        auto model = makeMapModel (plan, options, readings);
        return { std::move (plan), std::move (model) };
    }
} // namespace sorvane
