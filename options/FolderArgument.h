// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
    /** Turns a folder as given on the command line into an absolute one, relative to the current
    directory, taking every character literally (a leading "~" or "-" is part of the name) and
    following "." and ".." as the system does. Sets error to the system's reason and returns no
    file when the part before a "." or ".." leads nowhere.
*/
    juce::File resolveFolderArgument (const juce::String& argument, juce::String& error);
} // namespace sorvane
