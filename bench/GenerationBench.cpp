// SPDX-License-Identifier: GPL-3.0-or-later
// Create (list, order, assign, build and replace the preset durably) on folders of 1,000 and
// 100,000 files, against floors measured in the same run. The safe floor is the least a safe
// replace must do: read the folder once, write the same bytes to a new file in the folder, sync
// it, rename it over the target and sync the folder. The in-place floor, lower, reads the folder
// and overwrites the target where it is, synced, which shows what the atomic replace costs. The
// two floors and Create take turns, iteration by iteration.

#include "engine/FolderJob.h"
#include "files/PresetFileWriter.h"
#include "preset/PresetDocument.h"
#include "preset/PresetTemplate.h"

#include "BenchMain.h"
#include "FloorWork.h"
#include "TakingTurns.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

using namespace sorvane;

namespace
{
    juce::File benchRoot;

    juce::File folderWith (int numFiles)
    {
        auto folder = benchRoot.getChildFile ("Folder" + juce::String (numFiles));

        if (! folder.isDirectory())
        {
            folder.createDirectory();
            const auto base = folder.getFullPathName().toStdString() + "/";

            for (int i = 0; i < numFiles; ++i)
            {
                const auto* extension = i % 3 == 0 ? ".wav" : (i % 3 == 1 ? ".aif" : ".txt");
                const auto fd = ::open (
                    (base + "sample " + std::to_string (numFiles - i) + extension).c_str(), O_CREAT | O_WRONLY, 0644);
                ::close (fd);
            }
        }

        return folder;
    }

    // The bytes Create writes for a folder.
    juce::MemoryBlock presetBytesFor (const juce::File& folder)
    {
        return toCrLfUtf8 (buildPresetDocument (readFolderContents (folder).samplePaths, 0, presetTemplateText).text);
    }

    // Create, the safe floor and the in-place floor taking turns (bench/TakingTurns.h says why).
    void create (benchmark::State& state)
    {
        const auto folder = folderWith ((int) state.range (0));
        const auto path = folder.getFullPathName().toStdString();
        const auto bytes = presetBytesFor (folder);
        const auto safeTarget = path + "/floor.dspreset", inPlaceTarget = path + "/in-place.dspreset";

        takeTurns (
            state,
            { { "create",
                [&] { return createPresetFile (folder, 0, presetTemplateText).kind == FolderOutcome::Kind::written; } },
              { "safeFloor",
                [&]
                {
                    benchmark::DoNotOptimize (floorWork::readFolderOnce (path));
                    return floorWork::replaceSafely (path, safeTarget, bytes);
                } },
              { "inPlaceFloor",
                [&]
                {
                    benchmark::DoNotOptimize (floorWork::readFolderOnce (path));
                    return floorWork::overwriteInPlace (inPlaceTarget, bytes);
                } } });
    }

    BENCHMARK (create)->Arg (1000)->Arg (100000)->UseManualTime()->Unit (benchmark::kMillisecond);

    // Building the document alone, for as many entries as there are notes and for a hundred
    // thousand (more than a preset can have, to show the cost of a line), with names like the
    // listing's.
    void documentAlone (benchmark::State& state)
    {
        const auto numEntries = (int) state.range (0);
        std::vector<SampleEntry> entries;
        entries.reserve ((size_t) numEntries);

        for (int i = 0; i < numEntries; ++i)
            entries.push_back (
                SampleEntry::onKey ("sample " + juce::String (100000 + i) + (i % 2 == 0 ? ".wav" : ".aif"), i % 128));

        for (auto _ : state)
            benchmark::DoNotOptimize (buildPresetDocument (entries, presetTemplateText));
    }

    BENCHMARK (documentAlone)->Arg (128)->Arg (100000)->Unit (benchmark::kMicrosecond);

    // The parts, for telling where the time goes: the listing against the floor's read of the same
    // folder, and the program's replace against the floor's.
    void listingAlone (benchmark::State& state)
    {
        const auto folder = folderWith ((int) state.range (0));
        const auto path = folder.getFullPathName().toStdString();

        takeTurns (state,
                   { { "listing", [&] { return readFolderContents (folder, 128).samplePaths.size() == 128; } },
                     { "readFolder", [&] { return floorWork::readFolderOnce (path) > 0; } } });
    }

    void replaceAlone (benchmark::State& state)
    {
        const auto folder = folderWith (1000);
        const auto path = folder.getFullPathName().toStdString();
        const auto text = buildPresetDocument (readFolderContents (folder).samplePaths, 0, presetTemplateText).text;
        const auto bytes = toCrLfUtf8 (text);
        const auto target = folder.getChildFile ("replaced.dspreset");
        const auto floorTarget = path + "/floor-replaced.dspreset";

        takeTurns (state,
                   { { "replace", [&] { return replaceFileWithText (target, text).wasOk(); } },
                     { "safeFloorReplace", [&] { return floorWork::replaceSafely (path, floorTarget, bytes); } } });
    }

    BENCHMARK (listingAlone)->Arg (1000)->Arg (100000)->UseManualTime()->Unit (benchmark::kMillisecond);
    BENCHMARK (replaceAlone)->UseManualTime()->Unit (benchmark::kMillisecond);

    // For comparison only: the framework's own search over the same folder.
    void frameworkDirectorySearch (benchmark::State& state)
    {
        const auto folder = folderWith ((int) state.range (0));

        for (auto _ : state)
            benchmark::DoNotOptimize (folder.findChildFiles (juce::File::findFiles, false, "*"));
    }

    BENCHMARK (frameworkDirectorySearch)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
} // namespace

BenchProgram benchProgram()
{
    BenchProgram program;
    program.scratchFolderName = "sorvane-bench";
    program.setUp = [] (const juce::File& scratchFolder)
    {
        benchRoot = scratchFolder;
        return nullptr;
    };
    program.printFigures = [] (const RecordingReporter& reporter)
    {
        for (std::string size : { "1000", "100000" })
        {
            const auto create = "create/" + size + "/manual_time", label = "Create, " + size + " files";
            reporter.printRatio (label.c_str(), create, create + "/safeFloor", "safe floor", "within 1.15x");
            reporter.printRatio ("  the safe floor against the in-place floor",
                                 create + "/safeFloor",
                                 create + "/inPlaceFloor",
                                 "in-place floor",
                                 "none: what a safe replace costs");

            const auto listing = "listingAlone/" + size + "/manual_time";
            reporter.printRatio (
                "  listing alone against reading the folder", listing, listing + "/readFolder", "read", "none");
        }

        reporter.printRatio ("Replace alone, the preset of 1,000 files",
                             "replaceAlone/manual_time",
                             "replaceAlone/manual_time/safeFloorReplace",
                             "safe floor's replace",
                             "none");
        reporter.printTime ("Building the document alone, 128 entries", "documentAlone/128", "us", "under 50 us");
        reporter.printTime (
            "Building the document alone, 100,000 entries", "documentAlone/100000", "us", "under 40,000 us");

        for (std::string size : { "1000", "100000" })
            std::printf ("  The framework's search alone, %s files: %.3f ms (not used)\n",
                         size.c_str(),
                         reporter.median ("frameworkDirectorySearch/" + size));
    };
    return program;
}
