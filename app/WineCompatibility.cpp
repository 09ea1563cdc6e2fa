#include "WineCompatibility.h"

#if JUCE_WINDOWS
#include <windows.h>
#endif

WineRepaintFix::WineRepaintFix()
{
    if (isRunningUnderWine())
        startTimerHz (60);
}

WineRepaintFix::~WineRepaintFix()
{
    stopTimer();
}

bool WineRepaintFix::isRunningUnderWine()
{
#if JUCE_WINDOWS
    if (auto* ntdll = GetModuleHandleW (L"ntdll.dll"))
        return GetProcAddress (ntdll, "wine_get_version") != nullptr;
#endif
    return false;
}

void WineRepaintFix::timerCallback()
{
    // A repaint can close or open windows, so the list is walked by index and checked each time.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            peer->performAnyPendingRepaintsNow();
}
