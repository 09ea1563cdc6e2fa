// SPDX-License-Identifier: GPL-3.0-or-later
// Windows under Wine: the framework repaints at each vertical blank that a thread of its own
// waits for with IDXGIOutput::WaitForVBlank (juce_win32_Windowing.cpp), and Wine does not
// implement that wait. This tells whether the program runs under Wine. On a framework upgrade,
// check whether it still paints only on that wait, and whether Wine has gained it.
#include "desktop/WineCompatibility.h"

#include <windows.h>

namespace sorvane
{
    bool WineRepaintFix::isRunningUnderWine()
    {
        if (auto* ntdll = GetModuleHandleW (L"ntdll.dll"))
            return GetProcAddress (ntdll, "wine_get_version") != nullptr;

        return false;
    }
} // namespace sorvane
