// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the framework keeps a window of fixed content size at its size, title bar included,
// so there is nothing to work around. On a framework upgrade, check that a maximised window
// still comes back to 600 x 300.
#include "desktop/NativeWindowSize.h"

namespace sorvane
{
    void holdNativeWindowSize (juce::Component&, int, int) {}
} // namespace sorvane
