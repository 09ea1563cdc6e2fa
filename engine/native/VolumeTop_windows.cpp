// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the framework keeps a drive's top folder as "D:", dropping the final backslash
// (File::parseAbsolutePath, juce_File.cpp), so that File::getFileName gives all of it: a name that
// no Windows file may have, since a colon is not allowed in one. On a framework upgrade, check
// that File ("D:\\").getFileName() is still "D:".
#include "VolumeTop.h"

namespace sorvane
{
    bool isDriveTopName (const juce::String& folderName) { return folderName.endsWithChar (':'); }
} // namespace sorvane
