// SPDX-License-Identifier: GPL-3.0-or-later
// Sends a key to a window as automation and accessibility tools and desktop scripts do: a press
// and a release delivered as events to the window (XSendEvent), never through the keyboard, so
// that the X server holds no key down whatever becomes of the window. (xdotool key --window
// types through the keyboard instead when the window has the focus, and ends at an X error when
// the window has gone before its release, leaving the key held down.)
// Usage: SendKey <window id> <key name>   (an X key name such as Return, KP_Enter or space)
// Exit status: 0 when both events were sent, 1 when they could not be, 2 for bad usage.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    bool windowGone = false;

    int noteError (Display*, XErrorEvent* error)
    {
        windowGone = windowGone || error->error_code == BadWindow;
        return 0;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <window id> <key name>\n", argv[0]);
        return 2;
    }

    auto* display = XOpenDisplay (nullptr);
    const auto window = (Window) std::strtoul (argv[1], nullptr, 0);
    const auto symbol = XStringToKeysym (argv[2]);

    if (display == nullptr || window == 0 || symbol == NoSymbol)
    {
        std::fprintf (stderr, "%s: no display, window or key named %s\n", argv[0], argv[2]);
        return 2;
    }

    XSetErrorHandler (noteError);

    XKeyEvent key {};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow (display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode (display, symbol);

    key.type = KeyPress;
    const auto pressed = XSendEvent (display, window, True, KeyPressMask, reinterpret_cast<XEvent*> (&key));
    key.type = KeyRelease;
    const auto released = XSendEvent (display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*> (&key));
    XSync (display, False);
    XCloseDisplay (display);

    return pressed != 0 && released != 0 && ! windowGone ? 0 : 1;
}
