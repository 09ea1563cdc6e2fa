// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A control that takes the keyboard is brought into sight: the keyboard never lands on what a
// scrolled list hides.
#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
    /** Scrolls every viewport that holds the component so that the whole of it is in view (its top
        where it is taller than the view).
    */
    void scrollIntoView (juce::Component& component);
} // namespace sorvane
