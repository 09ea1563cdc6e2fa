// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>

int main (int argc, char** argv)
{
    // Comes first, as it takes the library's own flags out of argc and argv.
    benchmark::Initialize (&argc, argv);
    const auto program = benchProgram();
    juce::File scratchFolder;

    if (! program.scratchFolderName.empty())
    {
        scratchFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile (program.scratchFolderName, {}, false);
        scratchFolder.createDirectory();
    }

    // Kept in a variable because what setUp hands back must outlive the benchmarks and the
    // figures; it is released only after Shutdown.
    auto held = program.setUp != nullptr ? program.setUp (scratchFolder) : nullptr;

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::printf ("\n%s, measured side by side in this run (median, and the spread over the runs):\n",
                 program.figuresHeading.c_str());
    program.printFigures (reporter);

    // A default File means no scratch folder was made, so there is nothing to remove.
    if (scratchFolder != juce::File())
        scratchFolder.deleteRecursively();

    benchmark::Shutdown();
    held.reset();
    return 0;
}
