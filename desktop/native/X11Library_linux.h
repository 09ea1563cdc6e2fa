// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sorvane
{
    // X11: the few X11 functions that the framework's table of them (juce::X11Symbols,
    // juce_linux_X11_Symbols.h) does not hold: XQueryKeymap and XSetAfterFunction. On a framework
    // upgrade, check whether the table has gained them, and use it then.

    /** A function of the X11 client library that the framework has loaded, for the few that its own
    table of X11 functions does not hold; nullptr where there is no such library (off X11, or
    before the framework has opened the display).
*/
    void* findX11Function (const char* name);
} // namespace sorvane
