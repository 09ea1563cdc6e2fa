#include "DroppedFolder.h"

DroppedFolder resolveDroppedFolder (const juce::StringArray& paths)
{
    if (paths.size() != 1 || ! juce::File::isAbsolutePath (paths[0]))
        return {};

    return resolveDroppedPath (paths[0]);
}

#if ! (JUCE_LINUX || JUCE_BSD)
DroppedFolder resolveDroppedPath (const juce::String& path)
{
    // Elsewhere the framework hands the paths over as they are.
    if (juce::File (path).isDirectory())
        return { DroppedFolder::Kind::folder, juce::File (path) };

    return {};
}
#endif
