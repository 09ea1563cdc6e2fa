// SPDX-License-Identifier: GPL-3.0-or-later
// X11: keeps the window at its one size. The framework undoes another size only after the window
// manager has applied it, and rewrites the size hints whenever it places a window
// (XWindowSystem::setBounds and updateConstraints in juce_linux_XWindowSystem.cpp). On a
// framework upgrade, check whether it still writes hints without the fixed size, and whether
// a maximised or full-screen state is still left to the window manager.
// The framework's X11 declarations, to use its display connection: writes on a connection of our
// own could reach the server before the framework's, and be overwritten by them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "desktop/NativeWindowSize.h"

namespace sorvane
{
    namespace
    {
        struct X11Window
        {
            ::Display* display = nullptr;
            ::Window handle = 0;
            double scale = 1.0;
        };

        std::optional<X11Window> findX11Window (juce::Component& window)
        {
            auto* peer = window.getPeer();
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

            if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
                return std::nullopt;

            return X11Window { windowSystem->getDisplay(),
                               (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                               peer->getPlatformScaleFactor() };
        }

        /** WM_NORMAL_HINTS, stored as 18 numbers in the order of the fields of XSizeHints. */
        XSizeHints readSizeHints (const X11Window& w)
        {
            juce::XWindowSystemUtilities::GetXProperty property (
                w.display, w.handle, XA_WM_NORMAL_HINTS, 0, 18, false, XA_WM_SIZE_HINTS);
            XSizeHints hints {};

            if (! property.success || property.actualFormat != 32 || property.numItems != 18)
                return hints;

            const auto* values = reinterpret_cast<const long*> (property.data);
            const auto at = [values] (int i) { return (int) values[i]; };

            hints.flags = values[0];
            hints.x = at (1);
            hints.y = at (2);
            hints.width = at (3);
            hints.height = at (4);
            hints.min_width = at (5);
            hints.min_height = at (6);
            hints.max_width = at (7);
            hints.max_height = at (8);
            hints.width_inc = at (9);
            hints.height_inc = at (10);
            hints.min_aspect = { at (11), at (12) };
            hints.max_aspect = { at (13), at (14) };
            hints.base_width = at (15);
            hints.base_height = at (16);
            hints.win_gravity = at (17);
            return hints;
        }

        void removeWindowStates (const X11Window& w, std::initializer_list<const char*> stateNames)
        {
            const auto stateAtom = juce::XWindowSystemUtilities::Atoms::getIfExists (w.display, "_NET_WM_STATE");

            if (stateAtom == None)
                return;

            juce::XWindowSystemUtilities::GetXProperty property (w.display, w.handle, stateAtom, 0, 64, false, XA_ATOM);

            if (! property.success || property.actualFormat != 32)
                return;

            const auto* states = reinterpret_cast<const Atom*> (property.data);
            const auto hasState = [&] (Atom atom) {
                return atom != None
                       && std::find (states, states + property.numItems, atom) != states + property.numItems;
            };

            for (auto* name : stateNames)
            {
                const auto atom = juce::XWindowSystemUtilities::Atoms::getIfExists (w.display, name);

                if (! hasState (atom))
                    continue;

                // The request that a pager would send: remove (0) this state, asked by an application (1).
                XClientMessageEvent message {};
                message.type = ClientMessage;
                message.display = w.display;
                message.window = w.handle;
                message.message_type = stateAtom;
                message.format = 32;
                message.data.l[0] = 0;
                message.data.l[1] = (long) atom;
                message.data.l[3] = 1;

                auto& x11 = *juce::X11Symbols::getInstance();
                const auto root = x11.xRootWindow (w.display, x11.xDefaultScreen (w.display));
                x11.xSendEvent (w.display,
                                root,
                                False,
                                SubstructureRedirectMask | SubstructureNotifyMask,
                                reinterpret_cast<XEvent*> (&message));
            }
        }
    } // namespace

    void holdNativeWindowSize (juce::Component& window, int width, int height)
    {
        const auto w = findX11Window (window);

        if (! w.has_value())
            return;

        const auto physicalWidth = juce::roundToInt (width * w->scale);
        const auto physicalHeight = juce::roundToInt (height * w->scale);

        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto& x11 = *juce::X11Symbols::getInstance();

        // Written only when they differ, as each write makes the window manager look at the window
        // again. The position and size that the framework put there stay.
        auto hints = readSizeHints (*w);
        const auto minMax = PMinSize | PMaxSize;

        if ((hints.flags & minMax) != minMax || hints.min_width != physicalWidth || hints.max_width != physicalWidth
            || hints.min_height != physicalHeight || hints.max_height != physicalHeight)
        {
            hints.flags |= minMax;
            hints.min_width = hints.max_width = physicalWidth;
            hints.min_height = hints.max_height = physicalHeight;
            x11.xSetWMNormalHints (w->display, w->handle, &hints);
        }

        removeWindowStates (
            *w, { "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ" });
        x11.xFlush (w->display);
    }
} // namespace sorvane
