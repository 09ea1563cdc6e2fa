// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX (Linux): "/" is the only top folder, and the framework gives it no name, so no name is a
// drive's; a name may hold a colon like any other character. On a framework upgrade, check that
// File ("/").getFileName() is still empty.
#include "VolumeTop.h"

namespace sorvane
{
    bool isDriveTopName (const juce::String&) { return false; }
} // namespace sorvane
