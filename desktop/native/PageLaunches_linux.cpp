// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: the framework's URL::launchInDefaultBrowser ends in Process::openDocument
// (juce_linux_Files.cpp), which forks a shell running xdg-open and never waits for it, so every
// page opened leaves a finished child behind until the program ends. The children it leaves are
// found right after the launch, as the children of this process that are alive then (every
// other process the program starts is waited for before its call returns), and are waited for
// one by one as they end. On a framework upgrade, check whether openDocument has started to wait
// for its child, or to start it detached.
#include "desktop/PageLaunches.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvane
{
    namespace
    {
        // The children of this process, from /proc: each entry's stat line holds its parent after
        // the command name, which is in parentheses and may itself hold spaces and parentheses.
        std::set<pid_t> findChildren()
        {
            std::set<pid_t> children;
            const auto self = ::getpid();

            for (const auto& entry :
                 juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
            {
                const auto name = entry.getFile().getFileName();

                if (! name.containsOnly ("0123456789"))
                    continue;

                std::ifstream stat ("/proc/" + name.toStdString() + "/stat");
                std::string line;
                std::getline (stat, line);
                const auto end = line.rfind (')');

                if (end == std::string::npos)
                    continue;

                char state = 0;
                long parent = 0;

                if (std::sscanf (line.c_str() + end + 1, " %c %ld", &state, &parent) == 2 && parent == self)
                    children.insert ((pid_t) name.getIntValue());
            }

            return children;
        }

        /** Polls the launched children until each has ended and been waited for. */
        class PageLaunchReaper final : private juce::Timer
        {
        public:
            static PageLaunchReaper& getInstance()
            {
                static PageLaunchReaper reaper;
                return reaper;
            }

            void add (const std::set<pid_t>& children)
            {
                waiting.insert (children.begin(), children.end());
                reapFinished();
            }

        private:
            void timerCallback() override { reapFinished(); }

            void reapFinished()
            {
                for (auto it = waiting.begin(); it != waiting.end();)
                {
                    int status = 0;
                    const auto waited = ::waitpid (*it, &status, WNOHANG);
                    it = (waited == *it || (waited < 0 && errno == ECHILD)) ? waiting.erase (it) : std::next (it);
                }

                if (waiting.empty())
                    stopTimer();
                else if (! isTimerRunning())
                    startTimer (200);
            }

            std::set<pid_t> waiting;
        };
    } // namespace

    void openPageInBrowser (const juce::URL& page)
    {
        page.launchInDefaultBrowser();
        reapPageLaunches();
    }

    void reapPageLaunches() { PageLaunchReaper::getInstance().add (findChildren()); }
} // namespace sorvane
