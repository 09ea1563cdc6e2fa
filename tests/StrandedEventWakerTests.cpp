// GoogleTest first: the X11 headers define names such as None and Bool as macros.
#include <gtest/gtest.h>

// The framework's X11 declarations, to reach its display connection as the program does.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/StrandedEventWaker.h"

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
            button.onClick = [this]
            { ++clicks; };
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
} // namespace

TEST (StrandedEventWaker, KeyPressLeftInTheQueueByARoundTripIsHandled)
{
    ButtonWindow shown;
    ASSERT_TRUE (shown.button.hasKeyboardFocus (false));

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto target = (::Window) (juce::pointer_sized_uint) shown.window.getPeer()->getNativeHandle();

    // Another client presses Return in the window, as a keyboard would...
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

    // ...and a round trip on the program's connection takes that press into the queue.
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }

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
