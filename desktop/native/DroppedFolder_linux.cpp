// SPDX-License-Identifier: GPL-3.0-or-later
// X11: the framework trims every path it receives from a drag (the XDND handling in
// juce_linux_XWindowSystem.cpp), so a folder named "pad " arrives as "pad"; this finds the
// entry that was meant. On a framework upgrade, check whether dropped paths still come trimmed.
#include "desktop/DroppedFolder.h"

#include <algorithm>

namespace sorvane
{
    DroppedFolder resolveDroppedPath (const juce::String& path)
    {
        // A file manager drops paths without "." or ".." parts; in any other path the framework would
        // fold them by the text, which can name another folder than the system does.
        juce::StringArray parts;
        parts.addTokens (path, "/", {});

        if (parts.contains (".") || parts.contains (".."))
            return {};

        // A name that still ends in whitespace was not trimmed, so it is exactly what was dropped.
        if (path != path.trimEnd())
        {
            if (juce::File (path).isDirectory())
                return { DroppedFolder::Kind::folder, juce::File (path) };

            return {};
        }

        // Split by hand: a name that was all whitespace leaves a path ending in its folder's "/".
        const auto lastSlash = path.lastIndexOfChar ('/');
        const auto parent = juce::File (lastSlash == 0 ? juce::String ("/") : path.substring (0, lastSlash));
        const auto name = path.substring (lastSlash + 1);

        juce::Array<juce::File> candidates;

        for (const auto& entry :
             juce::RangedDirectoryIterator (parent, false, "*", juce::File::findFilesAndDirectories))
            if (entry.getFile().getFileName().trimEnd() == name)
                candidates.add (entry.getFile());

        // A path ending in "/" names that folder too ("/" itself, or a folder given with a final
        // slash), which a name of whitespace must not win over.
        if (name.isEmpty())
            candidates.add (parent);

        const auto numFolders =
            std::count_if (candidates.begin(), candidates.end(), [] (const juce::File& f) { return f.isDirectory(); });

        if (numFolders == 0)
            return {};

        if (candidates.size() > 1)
            return { DroppedFolder::Kind::ambiguous, juce::File (path) };

        return { DroppedFolder::Kind::folder, candidates.getFirst() };
    }
} // namespace sorvane
