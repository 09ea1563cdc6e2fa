// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderOpener.h"

namespace sorvane
{
    juce::String describeFolderOpenFailure (const juce::File& folder, const juce::String& reason)
    {
        // No full stop is added after the reason, so the caller's text must bring its own.
        return "The folder " + folder.getFullPathName() + " could not be shown in a file manager: " + reason;
    }
} // namespace sorvane
