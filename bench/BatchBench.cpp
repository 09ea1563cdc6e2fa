// sorvane-batch --recursive over 1,000 folders of 100 files each, run as a whole process, against
// a floor measured in the same run: one plain loop doing the same directory reads and the same
// synced writes of the same preset bytes.

#include "preset/PresetDocument.h"
#include "preset/PresetFileCreation.h"
#include "preset/PresetFileWriter.h"
#include "preset/PresetTemplate.h"

#include "RecordingReporter.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

    void batchProcess (benchmark::State& state)
    {
        std::string program = SORVANE_BATCH_PROGRAM, recursive = "--recursive", quiet = "--quiet";
        auto root = treeRoot.getFullPathName().toStdString();
        char* argv[] = { program.data(), recursive.data(), quiet.data(), root.data(), nullptr };

        for (auto _ : state)
        {
            pid_t pid = 0;
            int status = 0;

            if (posix_spawn (&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid (pid, &status, 0) != pid)
                state.SkipWithError ("sorvane-batch did not run");
            else if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
                state.SkipWithError ("sorvane-batch failed");
        }
    }

    void floorReadAndWrite (benchmark::State& state)
    {
        // Every preset here has the same entries, so one document stands for all of them.
        const auto bytes = toCrLfUtf8 (buildPresetDocument (findSampleFiles (juce::File (folderPath (0))), 60, presetTemplateText).text);
        const auto root = treeRoot.getFullPathName().toStdString();

        const auto readFolder = [] (const std::string& path)
        {
            size_t numEntries = 0;

            if (auto* dir = ::opendir (path.c_str()))
            {
                while (auto* entry = ::readdir (dir))
                    numEntries += entry->d_name[0] != 0 ? 1 : 0;

                ::closedir (dir);
            }

            return numEntries;
        };

        for (auto _ : state)
        {
            benchmark::DoNotOptimize (readFolder (root));

            for (int folder = 0; folder < numFolders; ++folder)
            {
                const auto path = folderPath (folder);
                benchmark::DoNotOptimize (readFolder (path));

                const auto fd = ::open ((path + "/floor.out").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
                benchmark::DoNotOptimize (::write (fd, bytes.getData(), bytes.getSize()));
                ::fsync (fd);
                ::close (fd);
            }
        }
    }

    BENCHMARK (batchProcess)->Unit (benchmark::kMillisecond)->Iterations (3);
    BENCHMARK (floorReadAndWrite)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    auto benchRoot = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("sorvane-batch-bench", {}, false);
    treeRoot = benchRoot.getChildFile ("Library");
    treeRoot.createDirectory();
    makeTree();

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto work = reporter.realTimes["batchProcess/iterations:3"];
    const auto floor = reporter.realTimes["floorReadAndWrite/iterations:3"];

    if (work > 0 && floor > 0)
        std::printf ("\nRatio, measured side by side in this run (goal: within 2x of the floor):\n"
                     "  sorvane-batch --recursive, %d folders of %d files: %.1f ms, floor %.1f ms, ratio %.2fx\n",
                     numFolders,
                     filesPerFolder,
                     work,
                     floor,
                     work / floor);

    benchRoot.deleteRecursively();
    benchmark::Shutdown();
    return 0;
}
