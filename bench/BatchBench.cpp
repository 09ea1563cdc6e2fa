// SPDX-License-Identifier: GPL-3.0-or-later
// sorvane-batch --recursive over 1,000 folders of 100 files each, run as a whole process, against
// a floor measured in the same run: one plain loop reading the library's folder and each folder
// once and replacing a file in each with the same preset bytes as safely as the program does (a
// new file, synced, renamed over the old one, and the folder synced). The same loop overwriting
// the files in place is a second, lower reference. The three take turns.

#include "engine/FolderJob.h"
#include "files/PresetFileWriter.h"
#include "preset/PresetDocument.h"
#include "preset/PresetTemplate.h"

#include "BenchMain.h"
#include "FloorWork.h"
#include "TakingTurns.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;

namespace
{
    constexpr int numFolders = 1000, filesPerFolder = 100;
    juce::File treeRoot;

    std::string folderPath (int index)
    {
        return treeRoot.getFullPathName().toStdString() + "/Instrument " + std::to_string (index);
    }

    void makeTree()
    {
        for (int folder = 0; folder < numFolders; ++folder)
        {
            const auto base = folderPath (folder);
            ::mkdir (base.c_str(), 0755);

            for (int i = 0; i < filesPerFolder; ++i)
            {
                const auto* extension = i % 5 == 4 ? ".txt" : (i % 2 == 0 ? ".wav" : ".aif");
                ::close (::open ((base + "/note " + std::to_string (i) + extension).c_str(), O_CREAT | O_WRONLY, 0644));
            }
        }
    }

    bool runBatch()
    {
        return runProcess (
                   { SORVANE_BATCH_PROGRAM, "--recursive", "--quiet", treeRoot.getFullPathName().toStdString() })
               == 0;
    }

    // The floors' loop: the library's folder read once, then each folder read once and a file in
    // it written with the same preset bytes.
    template <typename WriteFile>
    bool runPlainLoop (WriteFile&& writeFile)
    {
        benchmark::DoNotOptimize (floorWork::readFolderOnce (treeRoot.getFullPathName().toStdString()));

        for (int folder = 0; folder < numFolders; ++folder)
        {
            const auto path = folderPath (folder);
            benchmark::DoNotOptimize (floorWork::readFolderOnce (path));

            if (! writeFile (path))
                return false;
        }

        return true;
    }

    // The program and the two loops taking turns (bench/TakingTurns.h says why).
    void batchProcess (benchmark::State& state)
    {
        // Every preset here has the same entries, so one document stands for all of them.
        const auto bytes = toCrLfUtf8 (
            buildPresetDocument (readFolderContents (juce::File (folderPath (0))).samplePaths, 60, presetTemplateText)
                .text);

        takeTurns (
            state,
            { { "batch", runBatch },
              { "plainLoop",
                [&]
                {
                    return runPlainLoop ([&] (const std::string& path)
                                         { return floorWork::replaceSafely (path, path + "/floor.dspreset", bytes); });
                } },
              { "inPlaceLoop",
                [&]
                {
                    return runPlainLoop ([&] (const std::string& path)
                                         { return floorWork::overwriteInPlace (path + "/in-place.dspreset", bytes); });
                } } });
    }

    BENCHMARK (batchProcess)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BenchProgram benchProgram()
{
    BenchProgram program;
    program.scratchFolderName = "sorvane-batch-bench";
    program.setUp = [] (const juce::File& scratchFolder)
    {
        treeRoot = scratchFolder.getChildFile ("Library");
        treeRoot.createDirectory();
        makeTree();
        return nullptr;
    };
    program.printFigures = [] (const RecordingReporter& reporter)
    {
        const auto label = "sorvane-batch --recursive, " + std::to_string (numFolders) + " folders of "
                           + std::to_string (filesPerFolder) + " files";
        const std::string batch = "batchProcess/iterations:3/manual_time";
        reporter.printRatio (label.c_str(), batch, batch + "/plainLoop", "plain loop", "within 1.3x");
        reporter.printRatio ("  the plain loop against the same loop overwriting in place",
                             batch + "/plainLoop",
                             batch + "/inPlaceLoop",
                             "in place",
                             "none: what a safe replace costs");
    };
    return program;
}
