// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the message loop in the GUI tests until something the window does has happened.
#include <juce_events/juce_events.h>

#include <functional>

/** Runs the message loop until done says so, or the time is up: false where it is. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return true;
}
