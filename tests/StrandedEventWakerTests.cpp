// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest first: the X11 headers define names such as None and Bool as macros.
#include <gtest/gtest.h>

// The framework's X11 declarations, to reach its display connection as the program does.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "desktop/StrandedEventWaker.h"

using namespace sorvane;

namespace
{
    /** A window holding one button that has the keyboard; gone when the test ends. */
    struct ButtonWindow
    {
        ButtonWindow()
        {
            window.setWantsKeyboardFocus (false);
            window.setUsingNativeTitleBar (true);
            window.setContentNonOwned (&button, true);
            button.setSize (200, 100);
            button.onClick = [this] { ++clicks; };
            window.setVisible (true);

            for (int i = 0; i < 200 && ! button.hasKeyboardFocus (false); ++i)
            {
                if (i % 25 == 0)
                    window.toFront (true);

                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }
        }

        ~ButtonWindow() { window.clearContentComponent(); }

        juce::TextButton button { "button" };
        juce::DocumentWindow window { "Waker test", juce::Colours::black, 0, true };
        int clicks = 0;
    };

    int numQueuedEvents (Display* display)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
    }

    enum class RoundTrip
    {
        frameworkSync, ///< XSync, as the framework calls it
        otherRequest ///< a request with a reply, made straight to the library
    };

    /** Another client presses Return in the window, as a keyboard would, and a round trip on
        the program's connection takes that press into the queue.
    */
    void strandKeyPress (ButtonWindow& shown, Display* display, RoundTrip roundTrip = RoundTrip::frameworkSync)
    {
        const auto target = (::Window) (juce::pointer_sized_uint) shown.window.getPeer()->getNativeHandle();

        auto* other = XOpenDisplay (nullptr);
        ASSERT_NE (other, nullptr);
        XKeyEvent key {};
        key.type = 2; // KeyPress, a name the framework takes for its own class
        key.display = other;
        key.window = target;
        key.root = DefaultRootWindow (other);
        key.same_screen = True;
        key.keycode = XKeysymToKeycode (other, XK_Return);
        XSendEvent (other, target, True, KeyPressMask, reinterpret_cast<XEvent*> (&key));
        XSync (other, False);
        XCloseDisplay (other);

        juce::XWindowSystemUtilities::ScopedXLock lock;

        if (roundTrip == RoundTrip::frameworkSync)
        {
            juce::X11Symbols::getInstance()->xSync (display, False);
        }
        else
        {
            ::Window focus = 0;
            int revertTo = 0;
            XGetInputFocus (display, &focus, &revertTo);
        }
    }
} // namespace

TEST (StrandedEventWaker, KeyPressLeftInTheQueueByARoundTripIsHandled)
{
    ButtonWindow shown;
    ASSERT_TRUE (shown.button.hasKeyboardFocus (false));

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    strandKeyPress (shown, display);
    ASSERT_GT (numQueuedEvents (display), 0);

    // The framework alone leaves it there, as nothing more arrives on the connection.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (shown.clicks, 0);
    EXPECT_GT (numQueuedEvents (display), 0);

    const StrandedEventWaker waker;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (shown.clicks, 1);
    EXPECT_EQ (numQueuedEvents (display), 0);
}

TEST (StrandedEventWaker, RoundTripWhileItRunsWakesTheLoopForWhatItQueued)
{
    ButtonWindow shown;
    ASSERT_TRUE (shown.button.hasKeyboardFocus (false));

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const StrandedEventWaker waker;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    // Stranded by either kind of round trip, again and again: each wakes the loop afresh.
    for (int expectedClicks = 1; expectedClicks <= 4; ++expectedClicks)
    {
        strandKeyPress (shown, display, expectedClicks % 2 == 0 ? RoundTrip::otherRequest : RoundTrip::frameworkSync);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_EQ (shown.clicks, expectedClicks);
        EXPECT_EQ (numQueuedEvents (display), 0);
    }
}
