// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: the framework's event loop (InternalRunLoop::dispatchPendingEvents,
// juce_linux_Messaging.cpp) collects the callbacks of the descriptors that are ready into one
// vector that it keeps, and calls them one by one. A callback that runs a modal loop, as every
// box and the folder panel does, enters the same function again, which clears and refills that
// vector; should it find more ready descriptors than the vector has ever held, the vector moves,
// and the outer call goes on reading freed memory (AddressSanitizer saw it in the end-to-end test
// on a loaded machine). The vector never gives back its room, so it is made roomy once, at the
// start: a few descriptors of our own, all ready at once, are handled in one turn of the loop and
// then taken away. On a framework upgrade, check whether dispatchPendingEvents still keeps that
// vector as a member rather than in a local of each call.
#include "desktop/EventLoopReentry.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace sorvane
{
    void prepareEventLoopForModalLoops()
    {
        // More than the loop ever watches: the message queue, the display and the program's own.
        constexpr int numDescriptors = 8;
        std::vector<int> descriptors;

        for (int i = 0; i < numDescriptors; ++i)
        {
            const auto fd = ::eventfd (1, EFD_CLOEXEC | EFD_NONBLOCK);

            if (fd < 0)
                break;

            descriptors.push_back (fd);
            juce::LinuxEventLoop::registerFdCallback (fd,
                                                      [] (int ready)
                                                      {
                                                          std::uint64_t value = 0;
                                                          [[maybe_unused]] const auto numRead =
                                                              ::read (ready, &value, sizeof (value));
                                                      });
        }

        // No time given: one turn of the loop, which takes every descriptor that is ready, and no
        // waiting at the start for anything more.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

        for (const auto fd : descriptors)
        {
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            ::close (fd);
        }
    }
} // namespace sorvane
