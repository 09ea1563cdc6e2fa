// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopApplication.h"
#include "desktop/NativeWindowSize.h"
#include "desktop/native/MainWindow.h"

#include "dialog/DialogComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
    class SorvaneApplication final : public DesktopApplication
    {
    public:
        SorvaneApplication() = default;
        ~SorvaneApplication() override = default;

        const juce::String getApplicationName() override { return SORVANE_APP_NAME; }
        const juce::String getApplicationVersion() override { return SORVANE_APP_VERSION; }

        void initialise (const juce::String&) override
        {
            openWindow ([this] { return std::make_unique<MainWindow> (getApplicationName()); });
        }

        /** The program's one window, holding the dialog and taking its size from it. */
        class MainWindow final : public juce::DocumentWindow
        {
        public:
            explicit MainWindow (const juce::String& name)
                : DocumentWindow (name,
                                  juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (
                                      juce::ResizableWindow::backgroundColourId),
                                  juce::DocumentWindow::allButtons,
                                  false)
            {
                // The window is set up off the desktop and put there once, at its place. On X11 the
                // framework maps a window each time it recreates it on the desktop (the native title
                // bar, resizing and the constrainer each do), at the top-left corner and before it is
                // centred; a window manager could then place it there, and the windows it replaced
                // came and went on the screen.
                // The window itself has no use for the keyboard, so the framework hands it on to the
                // dialog's first control, and keeps it where it is when the window is activated again.
                setWantsKeyboardFocus (false);
                setUsingNativeTitleBar (true);
                setContentOwned (new DialogComponent(), true);
                setResizable (true, true);
                // The framework's size limits go where they would differ from the fixed size that
                // holdFixedSize asks for (on X11).
                dropFrameworkSizeLimits (*this);
                centreWithSize (getWidth(), getHeight());
                placeAskedFor = getPosition();
                addToDesktop();
                // The size hints are in place before the window is mapped, next to the position the
                // framework asked for.
                holdFixedSize();
                setVisible (true);
                shownAt = juce::Time::getMillisecondCounter();
            }

            ~MainWindow() override = default;

            void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

            void moved() override
            {
                DocumentWindow::moved();
                holdFixedSize();
                keepThePlaceAskedFor();
            }

            void resized() override
            {
                DocumentWindow::resized();
                holdFixedSize();
            }

            void paint (juce::Graphics& g) override
            {
                DocumentWindow::paint (g);

                // The framework places the window once more, without moving it, before its first paint.
                if (! sizeHeldSinceFirstPaint)
                {
                    holdFixedSize();
                    sizeHeldSinceFirstPaint = true;
                }
            }

            bool keyPressed (const juce::KeyPress& key) override
            {
                // The desktop's keys for quitting and for closing a window; this window is the program.
                if (isDesktopQuitOrCloseKey (key))
                {
                    closeButtonPressed();
                    return true;
                }

                return DocumentWindow::keyPressed (key);
            }

        private:
            // A window manager places a new window's frame where its size hints ask, and by its own
            // rules where they ask for no place. The framework rewrites the hints in two steps, the
            // limits and then the place, and a window manager that reads them in between, as a busy
            // one can, finds no place in them and puts the window in a corner. So in the first second
            // the window is shown, before anyone could have moved it, a window found elsewhere than
            // where it was asked for goes back there: its frame's corner at the place asked for.
            void keepThePlaceAskedFor()
            {
                auto* peer = getPeer();

                if (peer == nullptr || ! isShowing() || juce::Time::getMillisecondCounter() - shownAt > 1000)
                    return;

                const auto frame = peer->getFrameSizeIfPresent();

                if (! frame)
                    return;

                const auto framed = placeAskedFor.translated ((*frame).getLeft(), (*frame).getTop());

                if (getPosition() != placeAskedFor && getPosition() != framed)
                    setTopLeftPosition (framed);
            }

            // The dialog always returns to its own size, which is the size the window is to keep.
            void holdFixedSize()
            {
                if (auto* content = getContentComponent())
                    holdNativeWindowSize (*this, content->getWidth(), content->getHeight());
            }

            bool sizeHeldSinceFirstPaint = false;
            juce::Point<int> placeAskedFor;
            juce::uint32 shownAt = 0;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
        };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvaneApplication)
    };
} // namespace sorvane

START_JUCE_APPLICATION (sorvane::SorvaneApplication)
