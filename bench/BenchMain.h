// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The part every Google Benchmark program here shares: one main() (bench/BenchMain.cpp) that
// reads the benchmark options, sets the program up in a scratch folder of its own, runs its
// benchmarks with a RecordingReporter, prints its figures and removes the folder; and the
// running of another program (tests/support/RunningProcess.h), as the benchmarks of whole
// processes do. Each program describes its own part by defining benchProgram().

#include "RecordingReporter.h"
#include "RunningProcess.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

struct BenchProgram
{
    /** The scratch folder's name in the temporary folder, made before the benchmarks and
        removed after them; empty for a program that needs none.
    */
    std::string scratchFolderName;

    /** Prepares the run (fills the scratch folder, say) before the benchmarks. May hand back
        something that must live until the figures are printed, such as the framework's GUI.
    */
    std::function<std::shared_ptr<void> (const juce::File& scratchFolder)> setUp;

    /** The first word of the heading over the figures: "Ratio" or "Ratios". */
    std::string figuresHeading = "Ratios";

    /** Prints the program's ratios and other figures under the heading. */
    std::function<void (const RecordingReporter&)> printFigures;
};

/** Defined by each benchmark program. */
BenchProgram benchProgram();
