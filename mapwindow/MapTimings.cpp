// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapTimings.h"

namespace sorvane
{
    MapTimings::MapTimings()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("SORVANE_MAP_TIMINGS", {});

        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return;

        file = juce::File (path);
        lastTick = juce::Time::getMillisecondCounterHiRes();
        startTimer (5);
    }

    MapTimings::~MapTimings() { stopTimer(); }

    void MapTimings::timerCallback()
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestGap = std::max (longestGap, now - lastTick);
        lastTick = now;
    }

    void MapTimings::write (const juce::String& line)
    {
        if (file != juce::File())
            file.appendText (line + "\n", false, false, "\n");
    }

    void MapTimings::reached (const char* moment)
    {
        if (file == juce::File() || reachedMoments.contains (moment))
            return;

        reachedMoments.add (moment);
        write (juce::String (moment) + " " + juce::String (juce::Time::getMillisecondCounterHiRes(), 1));
    }

    void MapTimings::readingStarted()
    {
        lastTick = juce::Time::getMillisecondCounterHiRes();
        longestGap = 0;
    }

    void MapTimings::mapDrawn()
    {
        if (! drawn)
            write ("drawn " + juce::String (juce::Time::getMillisecondCounterHiRes(), 1));

        drawn = true;
    }

    void MapTimings::painted()
    {
        if (drawn && ! drawnPainted)
            write ("map-painted " + juce::String (juce::Time::getMillisecondCounterHiRes(), 1));

        drawnPainted = drawnPainted || drawn;
    }

    void MapTimings::allHeard()
    {
        if (! heard)
        {
            write ("heard " + juce::String (juce::Time::getMillisecondCounterHiRes(), 1));
            write ("longest-gap " + juce::String (longestGap, 1));
        }

        heard = true;
    }
} // namespace sorvane
