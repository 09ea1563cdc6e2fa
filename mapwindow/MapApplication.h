// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sorvane Map's application: its one window, opened on the folders and options its command line
// gives.
#include "desktop/DesktopApplication.h"

namespace sorvane
{
    class MapApplication final : public DesktopApplication
    {
    public:
        MapApplication();
        ~MapApplication() override;

        const juce::String getApplicationName() override;
        const juce::String getApplicationVersion() override;
        void initialise (const juce::String& commandLine) override;

    private:
        class MainWindow;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapApplication)
    };
} // namespace sorvane
