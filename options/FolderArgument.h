// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
    /** A folder as given on the command line, resolved: the folder, or the system's reason where
        it leads nowhere.
    */
    struct FolderArgument
    {
        juce::File folder; ///< none where it could not be resolved
        juce::String failureReason; ///< the system's words, where it could not be resolved
    };

    /** Turns a folder as given on the command line into an absolute one, relative to the current
    directory, taking every character literally (a leading "~" or "-" is part of the name) and
    following "." and ".." as the system does; it fails where the part before a "." or ".." leads
    nowhere.
*/
    FolderArgument resolveFolderArgument (const juce::String& argument);
} // namespace sorvane
