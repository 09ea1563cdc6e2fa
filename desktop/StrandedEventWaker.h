// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sorvane
{
    /** Gets the display's events handled that would otherwise wait for the next one.

    The framework reads X11 events when its connection to the display has data to read. A round
    trip to the display made anywhere else (a tooltip appearing, a check of the keyboard focus)
    takes the events that arrived meanwhile into the client library's queue, where they wait,
    unhandled, until another event comes: a key press can then go unanswered until the pointer
    moves. The client library calls this back after each request it sends (and the framework's
    XSync, after which the library calls nobody back, is wrapped to do the same); whenever events
    then wait in its queue, a descriptor of its own that the framework's loop watches becomes
    readable, and the framework handles them at its next turn, exactly as if the connection had
    had data to read. Nothing runs while the program is idle. Elsewhere than on X11 it does
    nothing.

    Make it once the framework has connected to the display (after the first window is made).
*/
    class StrandedEventWaker final
    {
    public:
        StrandedEventWaker();
        ~StrandedEventWaker();

    private:
        struct Hook;
        std::unique_ptr<Hook> hook;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrandedEventWaker)
    };
} // namespace sorvane
