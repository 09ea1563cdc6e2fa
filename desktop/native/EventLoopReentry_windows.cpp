// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the framework's loop takes one message at a time from the system's queue
// (InternalMessageQueue::dispatchNextMessage, juce_win32_Messaging.cpp) and keeps no list of
// callbacks that a modal loop inside one of them could move, so there is nothing to prepare (see
// EventLoopReentry_linux.cpp). On a framework upgrade, check that it still dispatches one message
// per call.
#include "desktop/EventLoopReentry.h"

namespace sorvane
{
    void prepareEventLoopForModalLoops() {}
} // namespace sorvane
