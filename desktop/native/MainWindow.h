// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop's ways with the program's one window that the framework leaves to the program
// (MainWindow_linux.cpp, MainWindow_windows.cpp): the size limits it tells the window manager,
// and the keys that close a window.
#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
    /** Takes the framework's own size limits off the window where it would tell them to the window
    manager each time the window is moved, unlike the fixed size that holdNativeWindowSize asks
    for (on X11); elsewhere it does nothing. Call it once the window is resizable, before it goes
    on the desktop.
*/
    void dropFrameworkSizeLimits (juce::ResizableWindow& window);

    /** Whether a key is one of the desktop's keys for quitting a program or closing a window, which
    for the one window that is the program come to the same: Ctrl+Q and Ctrl+W on Linux; none on
    Windows, where the system's own key for it (Alt+F4) already presses the close button.
*/
    bool isDesktopQuitOrCloseKey (const juce::KeyPress& key);
} // namespace sorvane
