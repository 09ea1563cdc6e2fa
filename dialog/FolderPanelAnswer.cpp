#include "FolderPanelAnswer.h"

#if JUCE_LINUX || JUCE_BSD

std::optional<juce::File> folderFromPanelAnswer (const std::string& output)
{
    auto path = output;

    if (! path.empty() && path.back() == '\n')
        path.pop_back();

    const auto text = juce::String::fromUTF8 (path.data(), (int) path.size());

    if (text.isEmpty() || ! juce::File::isAbsolutePath (text))
        return std::nullopt;

    return juce::File (text);
}

#endif
