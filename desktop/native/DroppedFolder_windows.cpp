// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the framework hands a drop's paths over as the system gives them (DragQueryFile, in
// the drop target of juce_win32_Windowing.cpp), untrimmed, so a path is taken as it is. On a
// framework upgrade, check that dropped paths still come as the system gives them.
#include "desktop/DroppedFolder.h"

namespace sorvane
{
    DroppedFolder resolveDroppedPath (const juce::String& path)
    {
        if (juce::File (path).isDirectory())
            return { DroppedFolder::Kind::folder, juce::File (path) };

        return {};
    }
} // namespace sorvane
