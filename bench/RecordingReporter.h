// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

/** Remembers the real time and the counters of every run of every benchmark (a counter under the
    benchmark's name, "/" and its own), so that ratios can be printed at the end with their spread
    over the repetitions (bench/run asks for five). Shows the summary of each benchmark's
    repetitions, or the run itself when there is only one.
*/
class RecordingReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;

        for (auto& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
            {
                realTimes[run.benchmark_name()].push_back (run.GetAdjustedRealTime());

                for (auto& [counterName, counter] : run.counters)
                    realTimes[run.benchmark_name() + "/" + counterName].push_back (counter.value);
            }

            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1)
                shown.push_back (run);
        }

        if (! shown.empty())
            ConsoleReporter::ReportRuns (shown);
    }

    /** The median of one benchmark's runs, or 0 if it did not run. */
    double median (const std::string& name) const
    {
        const auto found = realTimes.find (name);
        return found == realTimes.end() ? 0.0 : medianOf (found->second);
    }

    /** One benchmark's time against another's, run by run. */
    struct Ratio
    {
        double work = 0, base = 0; ///< the medians of their runs
        double median = 0, lowest = 0, highest = 0; ///< of the ratios, run by run
        size_t numRuns = 0;
    };

    Ratio ratio (const std::string& work, const std::string& base) const
    {
        Ratio result;
        const auto w = realTimes.find (work), b = realTimes.find (base);

        if (w == realTimes.end() || b == realTimes.end())
            return result;

        std::vector<double> ratios;

        for (size_t i = 0; i < std::min (w->second.size(), b->second.size()); ++i)
            if (b->second[i] > 0)
                ratios.push_back (w->second[i] / b->second[i]);

        if (ratios.empty())
            return result;

        result.work = medianOf (w->second);
        result.base = medianOf (b->second);
        result.median = medianOf (ratios);
        result.lowest = *std::min_element (ratios.begin(), ratios.end());
        result.highest = *std::max_element (ratios.begin(), ratios.end());
        result.numRuns = ratios.size();
        return result;
    }

    /** Prints "label: work, base, ratio (spread over the runs)" with the goal. */
    void printRatio (const char* label,
                     const std::string& work,
                     const std::string& base,
                     const char* baseName,
                     const char* goal,
                     const char* unit = "ms") const
    {
        const auto r = ratio (work, base);

        if (r.numRuns == 0)
        {
            std::printf ("  %s: not measured\n", label);
            return;
        }

        // Milliseconds to the microsecond; kilobytes whole.
        const auto decimals = std::string (unit) == "ms" ? 3 : 0;
        std::printf ("  %s: %.*f %s, %s %.*f %s, ratio %.2fx (%.2fx to %.2fx over %zu runs; goal %s)\n",
                     label,
                     decimals,
                     r.work,
                     unit,
                     baseName,
                     decimals,
                     r.base,
                     unit,
                     r.median,
                     r.lowest,
                     r.highest,
                     r.numRuns,
                     goal);
    }

    /** Prints "label: median (spread over the runs)" with the goal, in the benchmark's unit. */
    void printTime (const char* label, const std::string& name, const char* unit, const char* goal) const
    {
        const auto found = realTimes.find (name);

        if (found == realTimes.end() || found->second.empty())
        {
            std::printf ("  %s: not measured\n", label);
            return;
        }

        const auto& times = found->second;
        std::printf ("  %s: %.1f %s (%.1f to %.1f over %zu runs; goal %s)\n",
                     label,
                     medianOf (times),
                     unit,
                     *std::min_element (times.begin(), times.end()),
                     *std::max_element (times.begin(), times.end()),
                     times.size(),
                     goal);
    }

    /** Each benchmark's real times, run by run; a program may add figures of its own here. */
    std::map<std::string, std::vector<double>> realTimes;

private:
    static double medianOf (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }
};
