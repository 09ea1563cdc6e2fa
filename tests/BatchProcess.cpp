// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchProcess.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

/** Runs the real sorvane-batch in a folder, without any display in its environment, and
    as the unprivileged user nobody when asked to and running as root.
*/
ProcessResult runBatchProcess (const std::vector<std::string>& arguments,
                               const juce::File& workingFolder,
                               bool asNobody,
                               const std::vector<std::string>& extraEnvironment,
                               const char* programPath)
{
    ScopedTempFolder outputs;
    const auto outPath = outputs.get().getChildFile ("out").getFullPathName().toStdString();
    const auto errPath = outputs.get().getChildFile ("err").getFullPathName().toStdString();

    std::vector<std::string> environment;

    for (auto** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry (*variable);

        if (entry.rfind ("DISPLAY=", 0) != 0 && entry.rfind ("WAYLAND_DISPLAY=", 0) != 0
            && entry.rfind ("XAUTHORITY=", 0) != 0)
            environment.push_back (entry);
    }

    // A variable given here takes the place of the one the tests run with.
    for (auto& extra : extraEnvironment)
    {
        const auto name = extra.substr (0, extra.find ('=') + 1);
        environment.erase (std::remove_if (environment.begin(),
                                           environment.end(),
                                           [&name] (const std::string& entry) { return entry.rfind (name, 0) == 0; }),
                           environment.end());
        environment.push_back (extra);
    }

    // The user nobody may not reach the build folder (a clone in a folder of mktemp's is
    // for its owner alone), so it runs a copy of the program from a folder of the test's.
    auto program = juce::File (programPath);
    const bool dropsPrivileges = asNobody && ::geteuid() == 0;

    if (dropsPrivileges)
    {
        const auto copy = outputs.get().getChildFile (program.getFileName());

        if (program.copyFileTo (copy) && ::chmod (copy.getFullPathName().toRawUTF8(), 0755) == 0)
            program = copy;
    }

    std::vector<std::string> argumentStrings { program.getFullPathName().toStdString() };
    argumentStrings.insert (argumentStrings.end(), arguments.begin(), arguments.end());

    const auto toPointers = [] (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;

        for (auto& s : strings)
            pointers.push_back (s.data());

        pointers.push_back (nullptr);
        return pointers;
    };

    auto argv = toPointers (argumentStrings);
    auto envp = toPointers (environment);
    const auto folder = workingFolder.getFullPathName().toStdString();

    const auto pid = ::fork();

    if (pid == 0)
    {
        const auto out = ::open (outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const auto err = ::open (errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const bool dropped = ! dropsPrivileges || (::setgid (65534) == 0 && ::setuid (65534) == 0);

        if (out < 0 || err < 0 || ! dropped || ::dup2 (out, 1) < 0 || ::dup2 (err, 2) < 0
            || ::chdir (folder.c_str()) != 0)
            ::_exit (127);

        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }

    ProcessResult result;
    int status = 0;

    if (pid > 0 && ::waitpid (pid, &status, 0) == pid && WIFEXITED (status))
        result.status = WEXITSTATUS (status);

    result.out = readBytes (juce::File (outPath));
    result.err = readBytes (juce::File (errPath));
    return result;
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
