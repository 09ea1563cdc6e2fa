// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the framework takes every message from the system's queue, so no event can wait
// unseen and there is nothing to wake.
#include "desktop/StrandedEventWaker.h"

namespace sorvane
{
    struct StrandedEventWaker::Hook
    {
    };

    StrandedEventWaker::StrandedEventWaker() = default;

    StrandedEventWaker::~StrandedEventWaker() = default;
} // namespace sorvane
