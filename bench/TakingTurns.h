// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/** One piece of work to be timed against others; returns false if it failed. */
struct TimedWork
{
    std::string name;
    std::function<bool()> run;
};

/** Runs the pieces of work in turn, iteration by iteration, the order turning round by one each
    iteration, and times each. The benchmark's own time is the first one's (it needs
    UseManualTime()); each other one's mean time, in milliseconds, is a counter under its name.

    Side by side like this, every piece meets the machine in the same state. That matters on a
    file system such as ext4 without a journal, which looks for a free inode past every one freed
    in the last few seconds: a file made just after many others were replaced costs several times
    what it costs on a quiet volume, so whatever ran just before would otherwise decide a ratio.
*/
inline void takeTurns (benchmark::State& state, const std::vector<TimedWork>& work)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> totalSeconds (work.size(), 0.0);
    size_t turn = 0;
    bool failed = false;

    for (auto _ : state)
    {
        double firstSeconds = 0.0;

        for (size_t i = 0; i < work.size(); ++i)
        {
            const auto index = (turn + i) % work.size();
            const auto start = Clock::now();
            const auto succeeded = work[index].run();
            const auto seconds = std::chrono::duration<double> (Clock::now() - start).count();

            if (! succeeded && ! failed)
            {
                state.SkipWithError ((work[index].name + " failed").c_str());
                failed = true;
            }

            totalSeconds[index] += seconds;

            if (index == 0)
                firstSeconds = seconds;
        }

        state.SetIterationTime (firstSeconds);
        ++turn;

        if (failed)
            break;
    }

    if (! failed && state.iterations() > 0)
        for (size_t i = 1; i < work.size(); ++i)
            state.counters[work[i].name] = totalSeconds[i] * 1000.0 / (double) state.iterations();
}
