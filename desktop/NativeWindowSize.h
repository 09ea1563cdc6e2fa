// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
    /** Keeps a window that has the system's title bar at one size, whatever the window manager is
    asked to do with it.

    The framework undoes another size only once the window manager has applied it, and a window
    manager keeps a maximised, tiled or full-screen window large: the window stays large with its
    content in a corner. On X11 this tells the window manager that the window's smallest and
    largest sizes are both width x height (so it offers no resizing and no maximising, and many
    tiling ones float such a window), and asks it to drop any maximised or full-screen state it
    has put the window in regardless. The framework rewrites the size hints whenever it places a
    window, and does so without a move or a resize only before its first paint: call this each
    time the window has been moved or resized, and at its first paint. Elsewhere it does nothing.
*/
    void holdNativeWindowSize (juce::Component& window, int width, int height);
} // namespace sorvane
