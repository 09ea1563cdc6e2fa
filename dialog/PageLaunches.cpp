#include "PageLaunches.h"

// Elsewhere the framework's launch leaves no process of ours behind.
#if ! (JUCE_LINUX || JUCE_BSD)
void openPageInBrowser (const juce::URL& page)
{
    page.launchInDefaultBrowser();
}

void reapPageLaunches()
{
}
#endif
