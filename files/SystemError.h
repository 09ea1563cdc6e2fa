// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system's reason for a failure, as one line of text that a message box or a terminal line
// can carry. Windows' own words for its error codes are in native/SystemError_windows.h.
#include <juce_core/juce_core.h>

namespace sorvane
{
    /** The C library's words for an errno value, such as "Permission denied". */
    juce::String describeErrno (int errorCode);
} // namespace sorvane
