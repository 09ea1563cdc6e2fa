// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a folder argument is taken relative to the current directory by the framework's
// File::getChildFile (juce_File.cpp), with nothing for the system to resolve first (compare
// FolderArgument_posix.cpp). On a framework upgrade, check that getChildFile still takes a name
// as it is, a leading "~" or "-" included.
#include "options/FolderArgument.h"

namespace sorvane
{
    FolderArgument resolveFolderArgument (const juce::String& argument)
    {
        // Windows itself folds "." and ".." by the text of the path, as the framework does.
        return { juce::File::getCurrentWorkingDirectory().getChildFile (argument), {} };
    }
} // namespace sorvane
