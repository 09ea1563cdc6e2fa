// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
    /** Opens a web page in the default browser with the framework's own call, and sees that the
    process it starts is waited for once it ends. On Linux the framework starts a shell for the
    browser and never waits for it, so every link clicked would otherwise leave a finished
    process behind until the program ends.
*/
    void openPageInBrowser (const juce::URL& page);

    /** Waits, as they end, for the processes that the framework has just started for a page it
    opened (a HyperlinkButton opens its page itself, before its listeners hear of the click).
    Call it right after such a launch, from the message thread.
*/
    void reapPageLaunches();
} // namespace sorvane
