// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
    /** Asks the desktop to show a folder in its file manager, without waiting for it.

    On Linux the desktop's opener (xdg-open) gets the folder's full path as its one argument,
    with no shell in between, through a launcher that detaches it at once, so nothing in the path
    can run as a command and no child process is left to reap. Elsewhere the framework opens it.
    Fails, with a sentence for the user, if there is no opener or it could not be started.
*/
    juce::Result openFolderInFileManager (const juce::File& folder);

    /** The sentence a failed opening gives the user: what could not be shown, and why. */
    juce::String describeFolderOpenFailure (const juce::File& folder, const juce::String& reason);
} // namespace sorvane
