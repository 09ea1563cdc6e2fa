// X11: whether Return or space is down, asked of the X server. The framework's own record
// (KeyPress::isKeyCurrentlyDown) misses a release that went to a window that has gone since, and
// takes a repeat's release for a real one when the repeated press has not been read with it
// (XWindowSystem::handleKeyReleaseEvent, juce_linux_XWindowSystem.cpp). On a framework upgrade,
// check whether that record has become exact.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "dialog/HeldKeys.h"
#include "dialog/native/X11Library_linux.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
    using QueryKeymap = int (*) (::Display*, char[32]);
} // namespace

bool isKeyPhysicallyDown (int keyCode)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    // XQueryKeymap is not among the framework's own X11 functions.
    const auto queryKeymap = reinterpret_cast<QueryKeymap> (findX11Function ("XQueryKeymap"));

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || queryKeymap == nullptr)
        return juce::KeyPress::isKeyCurrentlyDown (keyCode);

    auto* display = windowSystem->getDisplay();
    auto& x11 = *juce::X11Symbols::getInstance();
    const auto keySym = keyCode == juce::KeyPress::spaceKey ? XK_space : XK_Return;

    char keys[32] = {};
    int numQueued = 0;
    ::KeyCode x11KeyCode = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11KeyCode = x11.xKeysymToKeycode (display, (KeySym) keySym);
        queryKeymap (display, keys);
        numQueued = x11.xEventsQueued (display, QueuedAlready);
    }

    // The round trip may have read events that the framework's loop would now not be woken for.
    if (numQueued > 0)
        juce::MessageManager::callAsync ([connection = x11.xConnectionNumber (display)]
                                         { juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection); });

    return x11KeyCode != 0 && (keys[x11KeyCode >> 3] & (1 << (x11KeyCode & 7))) != 0;
}
