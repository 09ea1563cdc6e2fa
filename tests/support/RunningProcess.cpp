// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    constexpr uid_t nobody = 65534;

    std::vector<char*> toPointers (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;

        for (auto& s : strings)
            pointers.push_back (s.data());

        pointers.push_back (nullptr);
        return pointers;
    }

    bool dropsPrivileges (bool asUnprivilegedUser) { return asUnprivilegedUser && ::geteuid() == 0; }

    bool becomeUnprivilegedUser() { return ::setgid (nobody) == 0 && ::setuid (nobody) == 0; }

    std::unique_ptr<juce::TemporaryFile> fileToKeep (ProcessLaunch::Stream stream)
    {
        return stream == ProcessLaunch::Stream::kept ? std::make_unique<juce::TemporaryFile>() : nullptr;
    }

    // Where a stream goes, as a path to open in the child; empty when it stays as it is.
    std::string pathFor (ProcessLaunch::Stream stream, const std::unique_ptr<juce::TemporaryFile>& kept)
    {
        if (stream == ProcessLaunch::Stream::discarded)
            return "/dev/null";

        return kept != nullptr ? kept->getFile().getFullPathName().toStdString() : std::string();
    }

    int statusOf (int waitStatus)
    {
        return WIFEXITED (waitStatus) ? WEXITSTATUS (waitStatus) : 128 + WTERMSIG (waitStatus);
    }

    std::string readAll (const std::unique_ptr<juce::TemporaryFile>& file)
    {
        juce::MemoryBlock block;

        if (file != nullptr)
            file->getFile().loadFileAsData (block);

        return block.isEmpty() ? std::string()
                               : std::string (static_cast<const char*> (block.getData()), block.getSize());
    }
} // namespace

void ProcessLaunch::setVariable (const std::string& entry)
{
    removeVariable (entry.substr (0, entry.find ('=')));
    environment.push_back (entry);
}

void ProcessLaunch::removeVariable (const std::string& name)
{
    const auto prefix = name + "=";
    environment.erase (std::remove_if (environment.begin(),
                                       environment.end(),
                                       [&prefix] (const std::string& entry) { return entry.rfind (prefix, 0) == 0; }),
                       environment.end());
}

std::vector<std::string> ProcessLaunch::currentEnvironment()
{
    std::vector<std::string> entries;

    for (auto** variable = environ; *variable != nullptr; ++variable)
        entries.emplace_back (*variable);

    return entries;
}

RunningProcess::RunningProcess (const ProcessLaunch& launch)
    : outputFile (fileToKeep (launch.output)), errorFile (fileToKeep (launch.errors))
{
    if (launch.arguments.empty())
        return;

    auto arguments = launch.arguments;
    auto environment = launch.environment;
    auto argv = toPointers (arguments);
    auto envp = toPointers (environment);
    const auto outPath = pathFor (launch.output, outputFile);
    const auto errPath = pathFor (launch.errors, errorFile);
    const bool errorsIntoOutput = launch.errors == ProcessLaunch::Stream::intoOutput;
    const auto folder =
        launch.workingFolder != juce::File() ? launch.workingFolder.getFullPathName().toStdString() : std::string();
    constexpr auto writing = O_WRONLY | O_CREAT | O_TRUNC;

    // posix_spawn cannot change the user, so a program that is to run as nobody is started with
    // fork() and the same steps, in the same order, by hand.
    if (dropsPrivileges (launch.asUnprivilegedUser))
    {
        id = ::fork();

        if (id == 0)
        {
            const auto out = outPath.empty() ? 1 : ::open (outPath.c_str(), writing, 0666);
            const auto err = errPath.empty() ? 2 : ::open (errPath.c_str(), writing, 0666);

            if (out < 0 || err < 0 || ! becomeUnprivilegedUser() || (out != 1 && ::dup2 (out, 1) < 0)
                || (err != 2 && ::dup2 (err, 2) < 0) || (errorsIntoOutput && ::dup2 (1, 2) < 0)
                || (! folder.empty() && ::chdir (folder.c_str()) != 0))
                ::_exit (127);

            ::execvpe (argv[0], argv.data(), envp.data());
            ::_exit (127);
        }

        return;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    if (! outPath.empty())
        posix_spawn_file_actions_addopen (&actions, 1, outPath.c_str(), writing, 0666);

    if (! errPath.empty())
        posix_spawn_file_actions_addopen (&actions, 2, errPath.c_str(), writing, 0666);
    else if (errorsIntoOutput)
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    if (! folder.empty())
        posix_spawn_file_actions_addchdir_np (&actions, folder.c_str());

    if (posix_spawnp (&id, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        id = -1;

    posix_spawn_file_actions_destroy (&actions);
}

RunningProcess::RunningProcess (const std::function<int()>& function, bool asUnprivilegedUser)
{
    id = ::fork();

    if (id == 0)
        ::_exit (! dropsPrivileges (asUnprivilegedUser) || becomeUnprivilegedUser() ? function() : 1);
}

RunningProcess::~RunningProcess()
{
    if (hasStarted() && ! waited)
        end();
}

int RunningProcess::waitForExit()
{
    if (! hasStarted() || waited)
        return status;

    int waitStatus = 0;
    pid_t waitedFor = -1;

    do
        waitedFor = ::waitpid (id, &waitStatus, 0);
    while (waitedFor < 0 && errno == EINTR);

    waited = true;
    status = waitedFor == id ? statusOf (waitStatus) : -1;
    return status;
}

int RunningProcess::end()
{
    if (hasStarted() && ! waited)
        ::kill (id, SIGTERM);

    return waitForExit();
}

std::string RunningProcess::getOutput() const { return readAll (outputFile); }

std::string RunningProcess::getErrors() const { return readAll (errorFile); }

ProcessResult runProcess (const ProcessLaunch& launch)
{
    RunningProcess process (launch);
    ProcessResult result;
    result.status = process.waitForExit();
    result.out = process.getOutput();
    result.err = process.getErrors();
    return result;
}
