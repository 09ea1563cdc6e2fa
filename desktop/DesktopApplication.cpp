// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopApplication.h"

#include "EventLoopReentry.h"

namespace sorvane
{
    DesktopApplication::DesktopApplication() = default;
    DesktopApplication::~DesktopApplication() = default;

    void DesktopApplication::openWindow (const std::function<std::unique_ptr<juce::DocumentWindow>()>& makeWindow)
    {
        prepareEventLoopForModalLoops();

        // Shows the tooltips that the windows' controls carry.
        tooltipWindow = std::make_unique<juce::TooltipWindow>();
        wineRepaintFix = std::make_unique<WineRepaintFix>();
        mainWindow = makeWindow();
        // The window has connected the framework to the display.
        eventWaker = std::make_unique<StrandedEventWaker>();
    }

    void DesktopApplication::shutdown()
    {
        eventWaker = nullptr;
        mainWindow = nullptr;
        wineRepaintFix = nullptr;
        tooltipWindow = nullptr;
    }

    void DesktopApplication::systemRequestedQuit() { quit(); }
} // namespace sorvane
