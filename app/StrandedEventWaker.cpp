// The framework's X11 declarations, to use its display connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "StrandedEventWaker.h"

#if JUCE_LINUX || JUCE_BSD
// How a host hands the framework's event loop a connection to read: the same call, used here
// for the display connection whose data has already been read.
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

StrandedEventWaker::StrandedEventWaker()
{
#if JUCE_LINUX || JUCE_BSD
    startTimer (50);
#endif
}

StrandedEventWaker::~StrandedEventWaker()
{
    stopTimer();
}

void StrandedEventWaker::timerCallback()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    auto* display = windowSystem->getDisplay();
    auto& x11 = *juce::X11Symbols::getInstance();

    const auto numWaiting = [&]
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return x11.xEventsQueued (display, QueuedAlready);
    }();

    // Handled as a message of its own rather than inside this timer callback, as an event may
    // open a modal box or the folder panel.
    if (numWaiting > 0)
        juce::MessageManager::callAsync ([connection = x11.xConnectionNumber (display)]
                                         { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection); });
#endif
}
