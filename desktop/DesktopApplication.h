// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What both windows' applications share: one window that is the program, the desktop's
// workarounds set up around it and taken down after it, as many instances as are started, and a
// quit when the system asks.
#include "desktop/StrandedEventWaker.h"
#include "desktop/WineCompatibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sorvane
{
    class DesktopApplication : public juce::JUCEApplication
    {
    public:
        DesktopApplication();
        ~DesktopApplication() override;

        bool moreThanOneInstanceAllowed() override { return true; }
        void shutdown() override;
        void anotherInstanceStarted (const juce::String&) override {}
        void systemRequestedQuit() override;

    protected:
        /** Makes the program's one window with makeWindow, with the desktop's workarounds in place
        around it: the event loop made safe for modal loops and the tooltips' window before it,
        the Wine repaint fix, and the stranded-event waker once the window has connected the
        framework to the display. Call it once, from initialise.
    */
        void openWindow (const std::function<std::unique_ptr<juce::DocumentWindow>()>& makeWindow);

    private:
        std::unique_ptr<juce::TooltipWindow> tooltipWindow;
        std::unique_ptr<StrandedEventWaker> eventWaker;
        std::unique_ptr<WineRepaintFix> wineRepaintFix;
        std::unique_ptr<juce::DocumentWindow> mainWindow;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopApplication)
    };
} // namespace sorvane
