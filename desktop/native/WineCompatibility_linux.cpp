// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: the program runs on its own desktop, never under Wine, so the Windows build's repaint
// fix (WineCompatibility_windows.cpp) never starts here. Nothing to check on a framework upgrade.
#include "desktop/WineCompatibility.h"

namespace sorvane
{
    bool WineRepaintFix::isRunningUnderWine() { return false; }
} // namespace sorvane
