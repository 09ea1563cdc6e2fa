// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/EventLoopReentry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using namespace sorvane;

#if JUCE_LINUX
#include <X11/Xlib.h>

// A test program gets no X error handler from the framework, and Xlib's default one ends the
// process at the first harmless error (such as an unknown atom under a bare Xvfb).
static int ignoreXErrors (Display*, XErrorEvent*) { return 0; }
#endif

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
#if JUCE_LINUX
    XSetErrorHandler (ignoreXErrors);
#endif

    const juce::ScopedJuceInitialiser_GUI juce;
    prepareEventLoopForModalLoops();
    return RUN_ALL_TESTS();
}
