// SPDX-License-Identifier: GPL-3.0-or-later
// X11: whether Return or space is down, asked of the X server. The framework's own record
// (KeyPress::isKeyCurrentlyDown) misses a release that went to a window that has gone since, and
// takes a repeat's release for a real one when the repeated press has not been read with it
// (XWindowSystem::handleKeyReleaseEvent, juce_linux_XWindowSystem.cpp). On a framework upgrade,
// check whether that record has become exact.
//
// More than one physical key can reach the program as Return or space: handleKeyPressEvent turns
// the keypad's Enter (XK_KP_Enter) into Return, and the keypad's space (XK_KP_Space) types a
// space as the space bar does; a keyboard map may also put these symbols on further keys. So the
// keys asked about are every key that the map gives one of those symbols, at any level and in
// any group. On a framework upgrade, check handleKeyPressEvent's keypad table for others.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "desktop/HeldKeys.h"
#include "desktop/native/X11Library_linux.h"

#include <initializer_list>
#include <iterator>

namespace sorvane
{
    namespace
    {
        using QueryKeymap = int (*) (::Display*, char[32]);
        using CheckIfEvent = int (*) (::Display*, ::XEvent*, int (*) (::Display*, ::XEvent*, ::XPointer), ::XPointer);

        // The X key codes that reach the framework as one of the activation keys; at most a few.
        struct ActivationKeyCodes
        {
            ::KeyCode codes[16] = {};
            int numCodes = 0;

            bool contains (unsigned int code) const noexcept
            {
                for (int i = 0; i < numCodes; ++i)
                    if (codes[i] == code)
                        return true;

                return false;
            }

            void add (::KeyCode code) noexcept
            {
                if (! contains (code) && numCodes < (int) std::size (codes))
                    codes[numCodes++] = code;
            }
        };

        // The keys whose symbols, at any level of the first four groups, are among these. The map is
        // the library's copy, so this makes no round trip to the server.
        ActivationKeyCodes findKeysFor (::Display* display, std::initializer_list<KeySym> symbols)
        {
            auto& x11 = *juce::X11Symbols::getInstance();
            ActivationKeyCodes keys;

            for (int code = 8; code < 256; ++code)
                for (unsigned int group = 0; group < 4; ++group)
                    for (unsigned int level = 0; level < 4; ++level)
                        for (auto symbol : symbols)
                            if (x11.xkbKeycodeToKeysym (display, (::KeyCode) code, group, level) == symbol)
                                keys.add ((::KeyCode) code);

            return keys;
        }

        ActivationKeyCodes findKeysFor (::Display* display, int juceKeyCode)
        {
            return juceKeyCode == juce::KeyPress::spaceKey ? findKeysFor (display, { XK_space, XK_KP_Space })
                                                           : findKeysFor (display, { XK_Return, XK_KP_Enter });
        }

        int isActivationKeyEvent (::Display*, ::XEvent* event, ::XPointer arg)
        {
            // X.h's KeyPress and KeyRelease, whose names the framework takes back for its own class.
            constexpr int keyPressType = 2, keyReleaseType = 3;

            if (event->type != keyPressType && event->type != keyReleaseType)
                return False;

            return reinterpret_cast<const ActivationKeyCodes*> (arg)->contains (event->xkey.keycode) ? True : False;
        }

        // The program's display, and XCheckIfEvent, which is not among the framework's X11
        // functions either: looked up until the framework has loaded the library, then kept. No
        // display until the framework has connected to one.
        ::Display* findDisplayAndCheckIfEvent (CheckIfEvent& checkIfEvent)
        {
            static CheckIfEvent found = nullptr;

            if (found == nullptr)
                found = reinterpret_cast<CheckIfEvent> (findX11Function ("XCheckIfEvent"));

            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            checkIfEvent = found;
            return windowSystem != nullptr && found != nullptr ? windowSystem->getDisplay() : nullptr;
        }
    } // namespace

    // The repeats of a key held while the program was busy (writing a preset, say) wait in the queue
    // with its release; read after the release, they would each pass for a new press.
    void discardWaitingActivationKeyEvents()
    {
        CheckIfEvent checkIfEvent = nullptr;
        auto* display = findDisplayAndCheckIfEvent (checkIfEvent);

        if (display == nullptr)
            return;

        auto& x11 = *juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock lock;

        auto keys = findKeysFor (display, { XK_Return, XK_KP_Enter, XK_space, XK_KP_Space });

        // Everything the server has sent so far, into the library's queue, then out of it again.
        x11.xSync (display, False);
        ::XEvent event;

        while (checkIfEvent (display, &event, isActivationKeyEvent, reinterpret_cast<::XPointer> (&keys)) != False)
        {
        }
    }

    namespace
    {
        struct ReleaseSearch
        {
            ActivationKeyCodes keys;
            bool found = false;
        };

        // Notes a release of one of the keys that came from the keyboard (not one that a program
        // sent), and takes nothing out of the queue.
        int notesKeyboardRelease (::Display*, ::XEvent* event, ::XPointer arg)
        {
            constexpr int keyReleaseType = 3;
            auto& search = *reinterpret_cast<ReleaseSearch*> (arg);

            if (event->type == keyReleaseType && event->xkey.send_event == False
                && search.keys.contains (event->xkey.keycode))
                search.found = true;

            return False;
        }
    } // namespace

    // A repeat is made while its key is down; read after the key came up, the release that the
    // keyboard made waits behind it in the queue. A press that a program sends has no such release
    // behind it, whatever the state of the keys.
    bool isKeyboardReleaseWaiting (int keyCode)
    {
        CheckIfEvent checkIfEvent = nullptr;
        auto* display = findDisplayAndCheckIfEvent (checkIfEvent);

        if (display == nullptr)
            return false;

        juce::XWindowSystemUtilities::ScopedXLock lock;
        ReleaseSearch search { findKeysFor (display, keyCode) };
        ::XEvent event;
        checkIfEvent (display, &event, notesKeyboardRelease, reinterpret_cast<::XPointer> (&search));
        return search.found;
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
        char keys[32] = {};
        ActivationKeyCodes codes;

        // Events that this round trip reads into the library's queue are handed to the framework by
        // the program's StrandedEventWaker, as for any other round trip.
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            codes = findKeysFor (display, keyCode);
            queryKeymap (display, keys);
        }

        for (int i = 0; i < codes.numCodes; ++i)
            if ((keys[codes.codes[i] >> 3] & (1 << (codes.codes[i] & 7))) != 0)
                return true;

        return false;
    }

    // The framework follows Shift, Ctrl and Alt from the keyboard's own events, in their order
    // (updateKeyModifiersFromSym, juce_linux_XWindowSystem.cpp): a key's modifiers are those it was
    // pressed with.
    juce::ModifierKeys getModifiersPressedWith (const juce::KeyPress& key) { return key.getModifiers(); }
} // namespace sorvane
