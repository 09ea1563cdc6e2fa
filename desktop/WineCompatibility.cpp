// SPDX-License-Identifier: GPL-3.0-or-later
#include "WineCompatibility.h"

namespace sorvane
{
    WineRepaintFix::WineRepaintFix()
    {
        if (isRunningUnderWine())
            startTimerHz (60);
    }

    WineRepaintFix::~WineRepaintFix() { stopTimer(); }

    void WineRepaintFix::timerCallback()
    {
        // A repaint can close or open windows, so the list is walked by index and checked each time.
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                peer->performAnyPendingRepaintsNow();
    }
} // namespace sorvane
