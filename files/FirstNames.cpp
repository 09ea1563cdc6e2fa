// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirstNames.h"

#include <algorithm>

namespace sorvane
{
    FirstNames::FirstNames (size_t maxNames)
        : limit (maxNames), thinAt (maxNames < maxUnthinned ? 2 * maxNames + 64 : std::numeric_limits<size_t>::max())
    {
    }

    void FirstNames::keep (std::string_view name)
    {
        spans.push_back ({ text.size(), name.size() });
        text.append (name);

        if (spans.size() >= thinAt)
            thin();
    }

    std::vector<std::string> FirstNames::takeSorted()
    {
        if (spans.size() > limit)
            thin();

        std::sort (spans.begin(), spans.end(), [this] (Span a, Span b) { return viewOf (a) < viewOf (b); });

        std::vector<std::string> names;
        names.reserve (spans.size());

        for (auto span : spans)
            names.emplace_back (viewOf (span));

        return names;
    }

    // Keeps only the first names, the last of them (the mark) at the end, as nth_element leaves it.
    void FirstNames::thin()
    {
        const auto last = spans.begin() + (std::ptrdiff_t) (limit - 1);
        std::nth_element (
            spans.begin(), last, spans.end(), [this] (Span a, Span b) { return viewOf (a) < viewOf (b); });
        spans.resize (limit);

        std::string kept;
        kept.reserve (text.size());

        for (auto& span : spans)
        {
            const auto name = viewOf (span);
            span.start = kept.size();
            kept.append (name);
        }

        text.swap (kept);
        hasMark = true;
    }

    // Every path shares the folder part, so ordering the names orders the paths.
    juce::StringArray toPathsInFolder (const juce::File& folder, const std::vector<std::string>& names)
    {
        juce::StringArray paths;
        paths.ensureStorageAllocated ((int) names.size());
        // The top of a volume ("/", "D:\\") is the one folder whose path already ends in a separator.
        auto prefix = folder.getFullPathName();

        if (! prefix.endsWithChar (juce::File::getSeparatorChar()))
            prefix += juce::File::getSeparatorString();

        for (auto& name : names)
            paths.add (prefix + juce::String::fromUTF8 (name.data(), (int) name.size()));

        return paths;
    }

    juce::StringArray toSortedSamplePaths (const juce::File& folder, std::vector<std::string> names, int maxFiles)
    {
        FirstNames firstNames ((size_t) std::max (0, maxFiles));

        for (auto& name : names)
            if (firstNames.wouldKeep (name))
                firstNames.keep (name);

        return toPathsInFolder (folder, firstNames.takeSorted());
    }
} // namespace sorvane
