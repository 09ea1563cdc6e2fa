#include "DroppedFolder.h"

#include <algorithm>

DroppedFolder resolveDroppedFolder (const juce::StringArray& paths)
{
    if (paths.size() != 1 || ! juce::File::isAbsolutePath (paths[0]))
        return {};

    const auto& path = paths[0];

#if JUCE_LINUX || JUCE_BSD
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

    for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().trimEnd() == name)
            candidates.add (entry.getFile());

    const auto numFolders = std::count_if (candidates.begin(), candidates.end(), [] (const juce::File& f)
                                           { return f.isDirectory(); });

    if (numFolders == 0)
        return {};

    if (candidates.size() > 1)
        return { DroppedFolder::Kind::ambiguous, juce::File (path) };

    return { DroppedFolder::Kind::folder, candidates.getFirst() };
#else
    // Elsewhere the framework hands the paths over as they are.
    if (juce::File (path).isDirectory())
        return { DroppedFolder::Kind::folder, juce::File (path) };

    return {};
#endif
}
