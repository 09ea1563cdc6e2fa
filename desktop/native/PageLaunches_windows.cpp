// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the framework's URL::launchInDefaultBrowser ends in Process::openDocument
// (juce_win32_Files.cpp), whose ShellExecute hands the page to the browser and leaves no process
// of ours behind, so there is nothing to wait for. On a framework upgrade, check that
// openDocument still starts nothing that this process has to wait for.
#include "desktop/PageLaunches.h"

namespace sorvane
{
    void openPageInBrowser (const juce::URL& page) { page.launchInDefaultBrowser(); }

    void reapPageLaunches() {}
} // namespace sorvane
