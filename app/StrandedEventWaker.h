#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gets the display's events handled that would otherwise wait for the next one.

    The framework reads X11 events when its connection to the display has data to read. A round
    trip to the display made anywhere else (a tooltip appearing, a check of the keyboard focus)
    takes the events that arrived meanwhile into the client library's queue, where they wait,
    unhandled, until another event comes: a key press can then go unanswered until the pointer
    moves. Every so often this looks at that queue without talking to the display and, if events
    wait there, has the framework handle them as if the connection had data to read. Elsewhere
    than on X11 it does nothing.
*/
class StrandedEventWaker final : private juce::Timer
{
public:
    StrandedEventWaker();
    ~StrandedEventWaker() override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrandedEventWaker)
};
