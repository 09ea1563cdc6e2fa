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
} // namespace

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
