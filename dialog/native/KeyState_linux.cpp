// X11: whether Return or space is down, asked of the X server. The framework's own record
// (KeyPress::isKeyCurrentlyDown) misses a release that went to a window that has gone since, and
// takes a repeat's release for a real one when the repeated press has not been read with it
// (XWindowSystem::handleKeyReleaseEvent, juce_linux_XWindowSystem.cpp). On a framework upgrade,
// check whether that record has become exact.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "dialog/HeldKeys.h"
#include "dialog/native/X11Library_linux.h"

namespace
{
    using QueryKeymap = int (*) (::Display*, char[32]);
    using CheckIfEvent = int (*) (::Display*, ::XEvent*, int (*) (::Display*, ::XEvent*, ::XPointer), ::XPointer);

    struct ActivationKeyCodes
    {
        ::KeyCode codes[3] = {};
    };

    int isActivationKeyEvent (::Display*, ::XEvent* event, ::XPointer arg)
    {
        // X.h's KeyPress and KeyRelease, whose names the framework takes back for its own class.
        constexpr int keyPressType = 2, keyReleaseType = 3;

        if (event->type != keyPressType && event->type != keyReleaseType)
            return False;

        for (auto code : reinterpret_cast<const ActivationKeyCodes*> (arg)->codes)
            if (code != 0 && event->xkey.keycode == code)
                return True;

        return False;
    }
} // namespace

// The repeats of a key held while the program was busy (writing a preset, say) wait in the queue
// with its release; read after the release, they would each pass for a new press. XCheckIfEvent
// is not among the framework's X11 functions either.
void discardWaitingActivationKeyEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    static CheckIfEvent checkIfEvent = nullptr;

    if (checkIfEvent == nullptr)
        checkIfEvent = reinterpret_cast<CheckIfEvent> (findX11Function ("XCheckIfEvent"));

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || checkIfEvent == nullptr)
        return;

    auto* display = windowSystem->getDisplay();
    auto& x11 = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    ActivationKeyCodes keys;
    keys.codes[0] = x11.xKeysymToKeycode (display, (KeySym) XK_Return);
    keys.codes[1] = x11.xKeysymToKeycode (display, (KeySym) XK_KP_Enter);
    keys.codes[2] = x11.xKeysymToKeycode (display, (KeySym) XK_space);

    // Everything the server has sent so far, into the library's queue, then out of it again.
    x11.xSync (display, False);
    ::XEvent event;

    while (checkIfEvent (display, &event, isActivationKeyEvent, reinterpret_cast<::XPointer> (&keys)) != False)
    {
    }
}

bool isKeyPhysicallyDown (int keyCode)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    // XQueryKeymap is not among the framework's own X11 functions. Looked up until the framework
    // has loaded the library, then kept.
    static QueryKeymap queryKeymap = nullptr;

    if (queryKeymap == nullptr)
        queryKeymap = reinterpret_cast<QueryKeymap> (findX11Function ("XQueryKeymap"));

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || queryKeymap == nullptr)
        return juce::KeyPress::isKeyCurrentlyDown (keyCode);

    auto* display = windowSystem->getDisplay();
    auto& x11 = *juce::X11Symbols::getInstance();
    const auto keySym = keyCode == juce::KeyPress::spaceKey ? XK_space : XK_Return;

    char keys[32] = {};
    ::KeyCode x11KeyCode = 0;

    // Events that this round trip reads into the library's queue are handed to the framework by
    // the program's StrandedEventWaker, as for any other round trip.
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11KeyCode = x11.xKeysymToKeycode (display, (KeySym) keySym);
        queryKeymap (display, keys);
    }

    return x11KeyCode != 0 && (keys[x11KeyCode >> 3] & (1 << (x11KeyCode & 7))) != 0;
}
