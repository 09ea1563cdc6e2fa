// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the framework's chooser is the system's own folder panel (juce_win32_FileChooser.cpp),
// whose answer it takes as it comes, so Browse runs no panel of its own and lets the system's
// open at its own default place. On a framework upgrade, check that the chooser still hands a
// folder's name over untrimmed.
#include "desktop/FolderPanel.h"

namespace sorvane
{
    juce::File getFolderPanelStart (const juce::File&) { return {}; }

    bool runDesktopFolderPanel (const juce::String&,
                                const juce::File&,
                                const juce::Component&,
                                std::optional<juce::File>&)
    {
        return false;
    }
} // namespace sorvane
