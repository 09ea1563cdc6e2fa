// The framework's X11 declarations, to ask its display connection for the keyboard's state.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HeldKeys.h"

#if JUCE_LINUX || JUCE_BSD
#include "X11Library.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#elif JUCE_WINDOWS
#include <windows.h>
#endif

bool HeldKeyFilter::isActivationKey (const juce::KeyPress& key) noexcept
{
    return key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey;
}

void HeldKeyFilter::takeKeysHeldNow()
{
    usedKeys.clearQuick();

    for (const auto keyCode : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
        if (isKeyPhysicallyDown (keyCode))
            usedKeys.add (keyCode);
}

bool HeldKeyFilter::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! isActivationKey (key))
        return false;

    if (usedKeys.contains (key.getKeyCode()))
        return true;

    usedKeys.add (key.getKeyCode());
    return false;
}

bool HeldKeyFilter::keyStateChanged (bool, juce::Component*)
{
    if (usedKeys.isEmpty())
        return false;

    // The system's own state, not the framework's record: a repeat comes as a release and a new
    // press, and the framework takes the release for a real one when the press has not yet been
    // read with it.
    usedKeys.removeIf ([] (int keyCode)
                       { return ! isKeyPhysicallyDown (keyCode); });

    // A button pressed from the keyboard by a shortcut goes on its key's release: while a used key
    // is down, no control is to take its state as a press of its own.
    return isHoldingUsedKey();
}

#if JUCE_LINUX || JUCE_BSD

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

#elif JUCE_WINDOWS

bool isKeyPhysicallyDown (int keyCode)
{
    return (::GetAsyncKeyState (keyCode == juce::KeyPress::spaceKey ? VK_SPACE : VK_RETURN) & 0x8000) != 0;
}

#else

bool isKeyPhysicallyDown (int keyCode)
{
    return juce::KeyPress::isKeyCurrentlyDown (keyCode);
}

#endif
