// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the framework keeps the window at its size itself (see NativeWindowSize_windows.cpp),
// so its size limits stay as they are; and the system's own key for closing a window, Alt+F4,
// reaches the framework as SC_CLOSE, which it hands to the window as a press of the close button
// (juce_win32_Windowing.cpp), so no key needs watching here. On a framework upgrade, check that
// Alt+F4 still closes the window.
#include "desktop/native/MainWindow.h"

namespace sorvane
{
    void dropFrameworkSizeLimits (juce::ResizableWindow&) {}

    bool isDesktopQuitOrCloseKey (const juce::KeyPress&) { return false; }
} // namespace sorvane
