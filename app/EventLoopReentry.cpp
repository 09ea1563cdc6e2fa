#include "EventLoopReentry.h"

#include <juce_core/juce_core.h>

// Elsewhere the framework's loop has no such vector.
#if ! (JUCE_LINUX || JUCE_BSD)
void prepareEventLoopForModalLoops()
{
}
#endif
