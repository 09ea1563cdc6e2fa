// SPDX-License-Identifier: GPL-3.0-or-later
#include "DroppedFolder.h"

namespace sorvane
{
    // Screens a drop's paths before the platform's resolveDroppedPath looks on disk.
    DroppedFolder resolveDroppedFolder (const juce::StringArray& paths)
    {
        // An empty drop, two paths or a relative one give Kind::none.
        if (paths.size() != 1 || ! juce::File::isAbsolutePath (paths[0]))
            return {};

        return resolveDroppedPath (paths[0]);
    }
} // namespace sorvane
