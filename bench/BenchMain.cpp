// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

// Runs a benchmark program from start to finish, with the particulars supplied by benchProgram().
// main creates a scratch folder if one is named, calls setUp, runs the benchmarks through a
// recording reporter, prints the figures from it and then cleans up. runProcess lets a benchmark
// time a whole child process, which inherits this environment.
extern char** environ;

// Waits for the child to end. Returns -1 if it could not be started or waited for.
int runProcess (std::vector<std::string> arguments, const juce::File& workingFolder)
{
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    if (workingFolder != juce::File())
        posix_spawn_file_actions_addchdir_np (&actions, workingFolder.getFullPathName().toRawUTF8());

    pid_t pid = 0;
    int status = 0;
    const auto spawned = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);

    if (! spawned || waitpid (pid, &status, 0) != pid)
        return -1;

    // A child ended by a signal gives 128 plus its number, as shells do: signal 9 gives 137.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    const auto program = benchProgram();
    juce::File scratchFolder;

    if (! program.scratchFolderName.empty())
    {
        scratchFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile (program.scratchFolderName, {}, false);
        scratchFolder.createDirectory();
    }

    // Whatever setUp returns stays alive until the benchmarks are done and the scratch folder is
    // deleted.
    auto held = program.setUp != nullptr ? program.setUp (scratchFolder) : nullptr;

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    std::printf ("\n%s, measured side by side in this run (median, and the spread over the runs):\n",
                 program.figuresHeading.c_str());
    program.printFigures (reporter);

    if (scratchFolder != juce::File())
        scratchFolder.deleteRecursively();

    benchmark::Shutdown();
    held.reset();
    return 0;
}
