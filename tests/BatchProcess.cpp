// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchProcess.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

/** Runs the real sorvane-batch in a folder, without any display in its environment, and
    as the unprivileged user nobody when asked to and running as root.
*/
ProcessResult runBatchProcess (const std::vector<std::string>& arguments,
                               const juce::File& workingFolder,
                               bool asNobody,
                               const std::vector<std::string>& extraEnvironment,
                               const char* programPath)
{
    // The user nobody may not reach the build folder (a clone in a folder of mktemp's is
    // for its owner alone), so it runs a copy of the program from a folder of the test's.
    ScopedTempFolder programFolder;
    auto program = juce::File (programPath);

    if (asNobody && ::geteuid() == 0)
    {
        const auto copy = programFolder.get().getChildFile (program.getFileName());

        if (program.copyFileTo (copy) && ::chmod (copy.getFullPathName().toRawUTF8(), 0755) == 0)
            program = copy;
    }

    std::vector<std::string> argumentStrings { program.getFullPathName().toStdString() };
    argumentStrings.insert (argumentStrings.end(), arguments.begin(), arguments.end());

    ProcessLaunch launch (std::move (argumentStrings));
    launch.workingFolder = workingFolder;
    launch.output = launch.errors = ProcessLaunch::Stream::kept;
    launch.asUnprivilegedUser = asNobody;

    for (const auto* name : { "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY" })
        launch.removeVariable (name);

    // A variable given here takes the place of the one the tests run with.
    for (auto& extra : extraEnvironment)
        launch.setVariable (extra);

    return runProcess (launch);
}

std::string path (const juce::File& file) { return file.getFullPathName().toStdString(); }

/** Runs sorvane-batch with the fault library in front of the C library, seeing the calls on
    one folder only; faults as the library reads them ("readdir:3:EIO").
*/
ProcessResult runWithFaults (const std::vector<std::string>& arguments,
                             const juce::File& workingFolder,
                             const juce::File& faultFolder,
                             const std::string& faults,
                             FaultLog* log,
                             const char* programPath)
{
    ScopedTempFolder logFolder;
    const auto logFile = logFolder.get().getChildFile ("faults.log");

    // The sanitizers' runtime wants to be loaded first; the fault library takes no part in what they check.
    auto run = runBatchProcess (arguments,
                                workingFolder,
                                false,
                                { "LD_PRELOAD=" SORVANE_FAILING_CALLS,
                                  "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1",
                                  "SORVANE_FAULTS_FOLDER=" + faultFolder.getFullPathName().toStdString(),
                                  "SORVANE_FAULTS=" + faults,
                                  "SORVANE_FAULTS_LOG=" + logFile.getFullPathName().toStdString() },
                                programPath);

    if (log != nullptr)
    {
        juce::StringArray lines;
        lines.addLines (logFile.loadFileAsString());

        for (auto& line : lines)
        {
            if (line.startsWith ("count "))
                log->counts[line.fromFirstOccurrenceOf (" ", false, false)
                                .upToLastOccurrenceOf (" ", false, false)
                                .toStdString()] = line.fromLastOccurrenceOf (" ", false, false).getIntValue();
            else if (line.startsWith ("injected "))
                log->injected.push_back (line.fromFirstOccurrenceOf (" ", false, false).toStdString());
            else if (line.startsWith ("call "))
                log->calls.push_back (
                    line.fromFirstOccurrenceOf (" ", false, false).replaceCharacter (' ', ':').toStdString());
        }
    }

    return run;
}

/** Every file and folder below a folder with its bytes, to show that nothing changed. */
std::map<std::string, std::string> snapshot (const juce::File& folder)
{
    std::map<std::string, std::string> files;

    for (const auto& entry :
         juce::RangedDirectoryIterator (folder,
                                        true,
                                        "*",
                                        juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                                        juce::File::FollowSymlinks::no))
        files[path (entry.getFile())] = entry.isDirectory() ? "<folder>" : readBytes (entry.getFile());

    return files;
}

void failEachCallInTurn (const std::vector<std::string>& calls,
                         const std::function<int (const std::string& faults, FaultLog& log)>& runAndCheck)
{
    for (auto& call : calls)
    {
        const auto kind = call.substr (0, call.find (':'));
        std::vector<std::string> faults { "EIO", "ENOSPC" };

        if (kind == "read" || kind == "write")
            faults.insert (faults.end(), { "EINTR", "short" });

        for (auto& fault : faults)
        {
            const auto first = call + ":" + fault;
            FaultLog log;

            if (runAndCheck (first, log) != 1 || log.injected != std::vector<std::string> { first })
                continue;

            const auto injectedAt = std::find (log.calls.begin(), log.calls.end(), call);

            for (auto next = injectedAt == log.calls.end() ? injectedAt : std::next (injectedAt);
                 next != log.calls.end();
                 ++next)
            {
                FaultLog second;
                runAndCheck (first + "," + *next + ":EIO", second);
            }
        }
    }
}
