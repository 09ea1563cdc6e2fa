#pragma once

// What a folder panel's answer names, apart from running the panel, so that it needs juce_core only.
#include <juce_core/juce_core.h>

#include <optional>
#include <string>

#if JUCE_LINUX || JUCE_BSD

/** The folder named by a panel's output: everything but a final line feed, which must leave an
    absolute path. Nothing for anything else.
*/
std::optional<juce::File> folderFromPanelAnswer (const std::string& output);

#endif
