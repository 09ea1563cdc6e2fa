#pragma once

// The system's reason for a failure, as one line of text that a message box or a terminal line
// can carry.
#include <juce_core/juce_core.h>

/** The C library's words for an errno value, such as "Permission denied". */
juce::String describeErrno (int errorCode);

#if JUCE_WINDOWS
/** Windows' own words for one of its error codes (FormatMessageW), on one line and without the
    full stop that ends them, so that they read as the errno texts do; "error N" for a code the
    system has no words for.
*/
juce::String describeWindowsError (unsigned long errorCode);
#endif
