// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the framework's own call opens a folder in Explorer, and there is nothing to work
// around. On a framework upgrade, check that File::startAsProcess still opens a folder.
#include "dialog/FolderOpener.h"

namespace sorvane
{
    juce::Result openFolderInFileManager (const juce::File& folder)
    {
        if (folder.startAsProcess())
            return juce::Result::ok();

        return juce::Result::fail (describeFolderOpenFailure (folder, "the system refused to open it."));
    }
} // namespace sorvane
