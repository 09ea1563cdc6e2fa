// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the framework names the top folder of a drive, where that is a name of its own: isVolumeTop
// in engine/FolderJob.cpp asks it (VolumeTop_posix.cpp, VolumeTop_windows.cpp).
#include <juce_core/juce_core.h>

namespace sorvane
{
    /** True for the name the framework gives the top folder of a Windows drive ("D:"); false for
    every name on POSIX, whose one top, "/", has no name at all.
*/
    bool isDriveTopName (const juce::String& folderName);
} // namespace sorvane
