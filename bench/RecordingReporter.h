#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

/** Prints as usual, and remembers each run's real time so that ratios can be printed at the end. */
class RecordingReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                realTimes[run.benchmark_name()] = run.GetAdjustedRealTime();

        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> realTimes;
};
