// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows: the system's words for a failure come with a line break and a full stop at the end,
// both from FormatMessageW and from the framework's streams, which keep them as they come (a
// FileOutputStream's status, from WindowsFileHelpers::getResultForLastError in
// juce_win32_Files.cpp); a message here is one line. On a framework upgrade, check whether the
// streams' status still comes in the system's words, line break and full stop included.
#include <juce_core/juce_core.h>

namespace sorvane
{
    /** Windows' own words for one of its error codes (FormatMessageW), on one line and without the
    full stop that ends them, so that they read as the errno texts do; "error N" for a code the
    system has no words for.
*/
    juce::String describeWindowsError (unsigned long errorCode);

    /** The system's words for a failure as one line: line breaks become spaces, and the full stop
    that ends them goes, with the spaces around it.
*/
    juce::String toOneLine (const juce::String& systemMessage);
} // namespace sorvane
