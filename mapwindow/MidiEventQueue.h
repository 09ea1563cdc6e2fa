// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The notes on their way to the audio thread: any thread hands a MIDI message in, and the audio
// thread takes every one waiting without a lock or an allocation. (The framework's
// MidiMessageCollector takes a lock on the audio thread too.)
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <mutex>

namespace sorvane
{
    class MidiEventQueue
    {
    public:
        /** Holds a short message (a note, a controller, a pitch bend) for the audio thread; longer
            ones (system exclusive) and any beyond a full queue are left out. Any thread.
        */
        void push (const juce::MidiMessage& message)
        {
            const auto size = message.getRawDataSize();

            if (size <= 0 || size > 3)
                return;

            // The threads that hand messages in take turns; the audio thread never waits here.
            const std::lock_guard<std::mutex> turn (producers);
            const auto scope = fifo.write (1);

            if (scope.blockSize1 + scope.blockSize2 == 0)
                return;

            auto& event = events[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
            std::copy (message.getRawData(), message.getRawData() + size, event.bytes.begin());
            event.size = size;
        }

        /** Adds every message waiting to the buffer at its first sample, which must have room for
            capacity events already (see getBytesNeeded). Audio thread only.
        */
        void popAllInto (juce::MidiBuffer& buffer) noexcept
        {
            const auto scope = fifo.read (fifo.getNumReady());
            const auto add = [&] (int start, int count)
            {
                for (int i = start; i < start + count; ++i)
                    buffer.addEvent (events[(size_t) i].bytes.data(), events[(size_t) i].size, 0);
            };

            add (scope.startIndex1, scope.blockSize1);
            add (scope.startIndex2, scope.blockSize2);
        }

        /** Drops whatever is waiting. Not while the audio thread takes messages. */
        void clear()
        {
            const std::lock_guard<std::mutex> turn (producers);
            fifo.reset();
        }

        static constexpr int capacity = 1024;

        /** What a MidiBuffer must hold so that popAllInto never makes it grow. */
        static constexpr int getBytesNeeded() noexcept { return capacity * 16; }

    private:
        struct Event
        {
            std::array<std::uint8_t, 3> bytes {};
            int size = 0;
        };

        juce::AbstractFifo fifo { capacity };
        std::array<Event, capacity> events {};
        std::mutex producers;
    };
} // namespace sorvane
