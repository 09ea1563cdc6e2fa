// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
    /** Takes every tooltip off the screen. A tooltip shown just before a modal box or the folder
    panel opens would otherwise stay where it was until the box is closed.
*/
    void hideTooltips();

    /** Shows the program's modal message box: titled "Sorvane", with the framework's single "OK"
    button and no associated component, after taking any tooltip off the screen. Returns when the
    user has closed it.
*/
    void showMessageBox (juce::MessageBoxIconType icon, const juce::String& message);

    /** Gives a window the keyboard back after a box or the folder panel has closed: to the control
    given, or else to the window's first control. The box took the keyboard with it, and the
    desktop gives it back, but where that comes while the box is still closing, the framework
    leaves the window with no control (ComponentPeer::handleFocusGain). Nothing changes where a
    control of the window has the keyboard already.
*/
    void giveKeyboardBackAfterBox (juce::Component& window, juce::Component* control);
} // namespace sorvane
