// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks measure of the map window from inside: when the map was first drawn from
// names and chunks, when every pitch was heard, and the longest time the message thread kept its
// timers waiting meanwhile. Only where SORVANE_MAP_TIMINGS names a file to write them to.
#include <juce_events/juce_events.h>

namespace sorvane
{
    class MapTimings final : private juce::Timer
    {
    public:
        MapTimings();
        ~MapTimings() override;

        /** A folder's reading starts: the longest wait of the timers is counted from here. */
        void readingStarted();

        /** The map is drawn from every file's names and chunks. */
        void mapDrawn();

        /** The window painted: the first time after the map was drawn, the map is on the screen. */
        void painted();

        /** Every file's pitch is heard, and the map drawn with them. */
        void allHeard();

        /** Writes the moment by its name, the first time only: where the time to the map goes. */
        void reached (const char* moment);

    private:
        void timerCallback() override;
        void write (const juce::String& line);

        juce::File file;
        double lastTick = 0, longestGap = 0;
        bool drawn = false, heard = false, drawnPainted = false;
        juce::StringArray reachedMoments;
    };
} // namespace sorvane
