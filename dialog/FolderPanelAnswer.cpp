#include "FolderPanelAnswer.h"

#include "preset/Utf8.h"

#if JUCE_LINUX || JUCE_BSD

std::optional<juce::File> folderFromPanelAnswer (const std::string& output)
{
    auto path = output;

    if (! path.empty() && path.back() == '\n')
        path.pop_back();

    // The bytes are checked before they become text: the framework reads a zero byte or bytes
    // that are not UTF-8 as another name (or past the end of its buffer). A leading "~" would be
    // taken for a home folder, and ".." parts folded by the text of the path.
    if (path.empty() || path[0] != '/' || path.find ('\0') != std::string::npos || ! isValidUtf8 (path.data(), path.size()))
        return std::nullopt;

    juce::StringArray parts;
    parts.addTokens (juce::String::fromUTF8 (path.data(), (int) path.size()), "/", {});
    parts.removeEmptyStrings (false);
    parts.removeString (".");

    if (parts.contains (".."))
        return std::nullopt;

    return juce::File ("/" + parts.joinIntoString ("/"));
}

#endif
