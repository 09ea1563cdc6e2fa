// The generation work (list, order, assign, assemble, write) on folders of 1,000 and 100,000
// files, against a floor measured in the same run: reading the same folder once and writing the
// same bytes to a file, synced as the preset is.

#include "preset/PresetDocument.h"
#include "preset/PresetFileCreation.h"
#include "preset/PresetFileWriter.h"
#include "preset/PresetTemplate.h"

#include "RecordingReporter.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <unistd.h>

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
                const auto fd = ::open ((base + "sample " + std::to_string (numFiles - i) + extension).c_str(), O_CREAT | O_WRONLY, 0644);
                ::close (fd);
            }
        }

        return folder;
    }

    void generation (benchmark::State& state)
    {
        const auto folder = folderWith ((int) state.range (0));

        for (auto _ : state)
            benchmark::DoNotOptimize (createPresetFile (folder, 0, presetTemplateText));
    }

    void floorReadFolderAndWrite (benchmark::State& state)
    {
        const auto folder = folderWith ((int) state.range (0));
        const auto path = folder.getFullPathName().toStdString();
        const auto bytes = toCrLfUtf8 (buildPresetDocument (findSampleFiles (folder), 0, presetTemplateText).text);
        const auto target = path + "/floor.out";

        for (auto _ : state)
        {
            size_t numEntries = 0;
            auto* dir = ::opendir (path.c_str());

            while (auto* entry = ::readdir (dir))
                numEntries += entry->d_name[0] != 0 ? 1 : 0;

            ::closedir (dir);
            benchmark::DoNotOptimize (numEntries);

            const auto fd = ::open (target.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            benchmark::DoNotOptimize (::write (fd, bytes.getData(), bytes.getSize()));
            ::fsync (fd);
            ::close (fd);
        }
    }

    // The two halves of the floor's write against the program's atomic replacement, for telling
    // where the time goes.
    void plainWriteAlone (benchmark::State& state)
    {
        const auto folder = folderWith (1000);
        const auto bytes = toCrLfUtf8 (buildPresetDocument (findSampleFiles (folder), 0, presetTemplateText).text);
        const auto target = folder.getFullPathName().toStdString() + "/plain.out";

        for (auto _ : state)
        {
            const auto fd = ::open (target.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            benchmark::DoNotOptimize (::write (fd, bytes.getData(), bytes.getSize()));
            ::fsync (fd);
            ::close (fd);
        }
    }

    void atomicReplaceAlone (benchmark::State& state)
    {
        const auto folder = folderWith (1000);
        const auto text = buildPresetDocument (findSampleFiles (folder), 0, presetTemplateText).text;
        const auto target = folder.getChildFile ("replaced.out");

        for (auto _ : state)
            benchmark::DoNotOptimize (replaceFileWithText (target, text));
    }

    void listingAlone (benchmark::State& state)
    {
        const auto folder = folderWith (1000);

        for (auto _ : state)
            benchmark::DoNotOptimize (findSampleFiles (folder, 128));
    }

    void documentAlone (benchmark::State& state)
    {
        const auto paths = findSampleFiles (folderWith (1000), 128);

        for (auto _ : state)
            benchmark::DoNotOptimize (buildPresetDocument (paths, 0, presetTemplateText));
    }

    BENCHMARK (listingAlone)->Unit (benchmark::kMillisecond);
    BENCHMARK (documentAlone)->Unit (benchmark::kMillisecond);
    BENCHMARK (plainWriteAlone)->Unit (benchmark::kMillisecond);
    BENCHMARK (atomicReplaceAlone)->Unit (benchmark::kMillisecond);

    // For comparison only: the framework's own search over the same folder.
    void frameworkDirectorySearch (benchmark::State& state)
    {
        const auto folder = folderWith ((int) state.range (0));

        for (auto _ : state)
            benchmark::DoNotOptimize (folder.findChildFiles (juce::File::findFiles, false, "*"));
    }

    BENCHMARK (generation)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
    BENCHMARK (floorReadFolderAndWrite)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
    BENCHMARK (frameworkDirectorySearch)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    benchRoot = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("sorvane-bench", {}, false);
    benchRoot.createDirectory();

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::printf ("\nRatios, measured side by side in this run (goal: generation within 2x of the floor):\n");

    for (auto size : { "1000", "100000" })
    {
        const auto work = reporter.realTimes["generation/" + std::string (size)];
        const auto floor = reporter.realTimes["floorReadFolderAndWrite/" + std::string (size)];
        const auto search = reporter.realTimes["frameworkDirectorySearch/" + std::string (size)];

        if (work > 0 && floor > 0)
            std::printf ("  %7s files: generation %.3f ms, floor %.3f ms, ratio %.2fx; framework search alone %.3f ms (%.2fx the floor)\n",
                         size,
                         work,
                         floor,
                         work / floor,
                         search,
                         search / floor);
    }

    benchRoot.deleteRecursively();
    benchmark::Shutdown();
    return 0;
}
