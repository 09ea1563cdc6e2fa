// SPDX-License-Identifier: GPL-3.0-or-later
// X11: the framework tells the window manager the default limits of a resizable window's
// constrainer each time the window manager moves it (XWindowSystem::updateConstraints,
// juce_linux_XWindowSystem.cpp), different from the fixed size that holdNativeWindowSize asks for,
// so the window goes without a constrainer; and Linux desktops quit a program with Ctrl+Q and
// close a window with Ctrl+W, which the framework leaves to the program. On a framework upgrade,
// check whether updateConstraints still writes the constrainer's limits.
#include "desktop/native/MainWindow.h"

namespace sorvane
{
    void dropFrameworkSizeLimits (juce::ResizableWindow& window) { window.setConstrainer (nullptr); }

    bool isDesktopQuitOrCloseKey (const juce::KeyPress& key)
    {
        return key == juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0)
               || key == juce::KeyPress ('w', juce::ModifierKeys::ctrlModifier, 0);
    }
} // namespace sorvane
