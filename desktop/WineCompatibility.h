// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sorvane
{
    /** Keeps windows repainting when the Windows program runs under Wine.

    On Windows the framework collects repaint requests and hands them to the system at each
    vertical blank of the screen, which a thread of its own waits for with
    IDXGIOutput::WaitForVBlank. Wine does not implement that wait, so under Wine a window paints
    once and then never again. People run Windows programs under Wine on Linux and macOS, so
    this is a compatibility fix for them: under Wine only, a timer at the screen's usual rate
    asks every window to do the repaints it has collected. On Windows it does nothing.
*/
    class WineRepaintFix final : private juce::Timer
    {
    public:
        WineRepaintFix();
        ~WineRepaintFix() override;

        /** True when the program runs under Wine (whose ntdll exports wine_get_version). */
        static bool isRunningUnderWine();

        bool isActive() const noexcept { return isTimerRunning(); }

    private:
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WineRepaintFix)
    };
} // namespace sorvane
