// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderWalk.h"

#include "files/Utf8.h"

namespace sorvane
{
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
} // namespace sorvane
