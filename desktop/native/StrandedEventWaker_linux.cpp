// SPDX-License-Identifier: GPL-3.0-or-later
// X11: the framework reads X events only when its connection to the display has data to read
// (the callback registered in XWindowSystem::initialiseXDisplay, juce_linux_XWindowSystem.cpp),
// so events that a round trip elsewhere took into the client library's queue wait there. On a
// framework upgrade, check whether that callback still reads only then, and whether
// X11Symbols::xSync is still the function pointer this wraps.
// The framework's X11 declarations, to use its display connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "desktop/StrandedEventWaker.h"

#include "desktop/native/X11Library_linux.h"

// How a host hands the framework's event loop a connection to read: the same call, used here
// for the display connection whose data has already been read.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

namespace sorvane
{
    struct StrandedEventWaker::Hook
    {
        using AfterFunction = int (*) (::Display*);
        using SetAfterFunction = AfterFunction (*) (::Display*, AfterFunction);

        explicit Hook (::Display* d, SetAfterFunction set) : display (d), setAfterFunction (set)
        {
            wakeDescriptor = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

            if (wakeDescriptor < 0)
                return;

            juce::LinuxEventLoop::registerFdCallback (wakeDescriptor, [this] (int) { handleQueuedEvents(); });

            {
                juce::XWindowSystemUtilities::ScopedXLock lock;
                instance = this;
                previousAfterFunction = setAfterFunction (display, afterRequest);

                // XSync is the one round trip after which the library calls nobody back (it is what
                // the library's own synchronous mode calls back). The framework calls it through its
                // table of X11 functions, when it brings a window to the front for example.
                auto& x11 = *juce::X11Symbols::getInstance();
                frameworkSync = x11.xSync;
                x11.xSync = syncAndWake;
            }

            // Events may wait already.
            wakeIfEventsWait();
        }

        ~Hook()
        {
            if (wakeDescriptor < 0)
                return;

            {
                juce::XWindowSystemUtilities::ScopedXLock lock;
                juce::X11Symbols::getInstance()->xSync = frameworkSync;
                setAfterFunction (display, previousAfterFunction);
                instance = nullptr;
            }

            juce::LinuxEventLoop::unregisterFdCallback (wakeDescriptor);
            ::close (wakeDescriptor);
        }

        // Called by the client library after each request, on the thread that made it. Reading the
        // queue's length is a field of the display; no request is made here.
        static int afterRequest (::Display* d)
        {
            if (auto* hook = instance.load())
            {
                if (hook->display == d)
                    hook->wakeIfEventsWait();

                if (hook->previousAfterFunction != nullptr)
                    return hook->previousAfterFunction (d);
            }

            return 0;
        }

        static void syncAndWake (::Display* d, Bool discard)
        {
            if (auto* hook = instance.load())
            {
                hook->frameworkSync (d, discard);

                if (hook->display == d)
                    hook->wakeIfEventsWait();
            }
        }

        void wakeIfEventsWait()
        {
            if (QLength (display) > 0 && ! wakePending.exchange (true))
            {
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto written = ::write (wakeDescriptor, &one, sizeof (one));
            }
        }

        void handleQueuedEvents()
        {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto numRead = ::read (wakeDescriptor, &count, sizeof (count));
            wakePending = false;

            auto& x11 = *juce::X11Symbols::getInstance();
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
        }

        static inline std::atomic<Hook*> instance { nullptr };

        ::Display* const display;
        const SetAfterFunction setAfterFunction;
        AfterFunction previousAfterFunction = nullptr;
        juce::X11Symbols::XSync frameworkSync = nullptr;
        int wakeDescriptor = -1;
        std::atomic<bool> wakePending { false };
    };

    StrandedEventWaker::StrandedEventWaker()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        const auto setAfterFunction = reinterpret_cast<Hook::SetAfterFunction> (findX11Function ("XSetAfterFunction"));

        if (windowSystem != nullptr && windowSystem->getDisplay() != nullptr && setAfterFunction != nullptr)
            hook = std::make_unique<Hook> (windowSystem->getDisplay(), setAfterFunction);
    }
    StrandedEventWaker::~StrandedEventWaker() = default;
} // namespace sorvane
