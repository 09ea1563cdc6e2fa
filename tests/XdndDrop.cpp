// SPDX-License-Identifier: GPL-3.0-or-later
// Drops files onto a window as a file manager would, through the XDND protocol that the X11
// desktop uses for drag and drop: enter, position, drop, and the file list handed over as the
// selection's text/uri-list when the target asks for it.
// Usage: XdndDrop <window id> <x> <y> <path>...   (x and y within the window)
// Exit status: 0 when the target accepted the drop and finished it, 1 otherwise, 2 for bad usage.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>

namespace
{
    /** A file:// URI with every byte outside the unreserved set and "/" written as %XX. */
    std::string toFileUri (const std::string& path)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string uri = "file://";

        for (unsigned char c : path)
        {
            if (std::isalnum (c) || std::strchr ("-._~/", c) != nullptr)
            {
                uri += (char) c;
            }
            else
            {
                uri += '%';
                uri += hex[c >> 4];
                uri += hex[c & 15];
            }
        }

        return uri;
    }

    struct Dnd
    {
        Display* display;
        Window source, target;
        Atom aware, enter, position, status, drop, finished, selection, actionCopy, uriList;

        void send (Atom type, long l1, long l2, long l3, long l4) const
        {
            XClientMessageEvent message {};
            message.type = ClientMessage;
            message.display = display;
            message.window = target;
            message.message_type = type;
            message.format = 32;
            message.data.l[0] = (long) source;
            message.data.l[1] = l1;
            message.data.l[2] = l2;
            message.data.l[3] = l3;
            message.data.l[4] = l4;
            XSendEvent (display, target, False, NoEventMask, reinterpret_cast<XEvent*> (&message));
            XFlush (display);
        }
    };
} // namespace

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: %s <window id> <x> <y> <path>...\n", argv[0]);
        return 2;
    }

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "XdndDrop: no display\n");
        return 1;
    }

    const auto target = (Window) std::strtoul (argv[1], nullptr, 0);
    std::string uris;

    for (int i = 4; i < argc; ++i)
        uris += toFileUri (argv[i]) + "\r\n";

    const auto root = DefaultRootWindow (display);
    const auto source = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);
    const Dnd dnd { display,
                    source,
                    target,
                    XInternAtom (display, "XdndAware", False),
                    XInternAtom (display, "XdndEnter", False),
                    XInternAtom (display, "XdndPosition", False),
                    XInternAtom (display, "XdndStatus", False),
                    XInternAtom (display, "XdndDrop", False),
                    XInternAtom (display, "XdndFinished", False),
                    XInternAtom (display, "XdndSelection", False),
                    XInternAtom (display, "XdndActionCopy", False),
                    XInternAtom (display, "text/uri-list", False) };

    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates (display, target, root, std::atoi (argv[2]), std::atoi (argv[3]), &rootX, &rootY, &child);
    const long where = ((long) rootX << 16) | (rootY & 0xffff);

    XSetSelectionOwner (display, dnd.selection, source, CurrentTime);

    // Version 3 of the protocol, one type given in the message itself.
    dnd.send (dnd.enter, 3L << 24, (long) dnd.uriList, None, None);
    dnd.send (dnd.position, 0, where, CurrentTime, (long) dnd.actionCopy);

    bool accepted = false, dropped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    auto nextNudge = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);
    const auto nudge = XInternAtom (display, "SORVANE_TEST_NUDGE", False);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (XPending (display) == 0)
        {
            // A client can leave events unread in its library's queue until the next one arrives,
            // so keep some coming while waiting: the position again, as a moving pointer would,
            // and after the drop a message that no one acts on.
            if (std::chrono::steady_clock::now() > nextNudge)
            {
                if (dropped)
                    dnd.send (nudge, 0, 0, 0, 0);
                else
                    dnd.send (dnd.position, 0, where, CurrentTime, (long) dnd.actionCopy);

                nextNudge += std::chrono::milliseconds (500);
            }

            pollfd fd { ConnectionNumber (display), POLLIN, 0 };
            poll (&fd, 1, 50);
            continue;
        }

        XEvent event;
        XNextEvent (display, &event);

        if (event.type == SelectionRequest)
        {
            auto& request = event.xselectionrequest;
            XSelectionEvent reply {};
            reply.type = SelectionNotify;
            reply.display = display;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            reply.property = None;

            if (request.target == dnd.uriList && request.property != None)
            {
                XChangeProperty (display,
                                 request.requestor,
                                 request.property,
                                 dnd.uriList,
                                 8,
                                 PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (uris.data()),
                                 (int) uris.size());
                reply.property = request.property;
            }

            XSendEvent (display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*> (&reply));
            XFlush (display);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == dnd.status && ! dropped)
        {
            accepted = (event.xclient.data.l[1] & 1) != 0;

            if (! accepted)
                break;

            dnd.send (dnd.drop, 0, CurrentTime, 0, 0);
            dropped = true;
        }
        else if (event.type == ClientMessage && event.xclient.message_type == dnd.finished)
        {
            XCloseDisplay (display);
            return 0;
        }
    }

    std::fprintf (
        stderr, "XdndDrop: the target %s\n", accepted ? "did not finish the drop" : "did not accept the drop");
    XCloseDisplay (display);
    return 1;
}
