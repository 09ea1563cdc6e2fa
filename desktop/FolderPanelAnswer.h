// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a folder panel's answer names, apart from running the panel, so that it needs juce_core
// only (Linux, where the panels are programs that print it: native/FolderPanelAnswer_linux.cpp).
#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace sorvane
{
    /** The folder named by a panel's output: everything but a final line feed, which must be an
    absolute path in UTF-8 (the panels print exactly that). Repeated and trailing slashes and "."
    parts are left out, as they name the same folder. Nothing for anything else, and for a ".."
    part, whose folder depends on the links on the way.
*/
    std::optional<juce::File> folderFromPanelAnswer (const std::string& output);
} // namespace sorvane
