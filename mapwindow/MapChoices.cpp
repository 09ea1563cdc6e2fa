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

    FolderChoices getChoicesToKeep (const MapOptions& options, const FolderContents& contents)
    {
        std::set<juce::String> listed;

        for (auto& path : contents.samplePaths)
            listed.insert (juce::File (path).getFileName());

        auto kept = options;
        kept.sampleChoices.clear();
        kept.rootChoices.clear();

        // A choice for a sample no longer listed is dropped here, as it was named in the plan.
        for (auto& [name, choice] : options.sampleChoices)
            if (! choice.isEmpty() && listed.count (name) > 0)
                kept.sampleChoices[name] = choice;

        if (kept.sampleChoices.empty())
            return {};

        for (auto& [name, root] : options.rootChoices)
            if (listed.count (name) > 0)
                kept.rootChoices[name] = root;

        return getFolderChoices (kept, MapOptions {});
    }

    juce::String saveChoices (const juce::File& folder,
                              const MapOptions& options,
                              const FolderContents& contents,
                              KeptChoices& kept)
    {
        if (kept.refused.has_value())
            return {};

        const auto choices = getChoicesToKeep (options, contents);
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
