// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Another program run as the tests and the benchmarks run them: its arguments as a list that no
// shell reads, its environment, its output kept, its exit status waited for, and only the process
// it started ended, by its id.

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

/** How a program is started. */
struct ProcessLaunch
{
    /** Where one of the program's output streams goes. Kept output is written to a file and read
        once the program has ended, so a program that writes much never waits for a reader.
    */
    enum class Stream
    {
        inherited, ///< this process's own
        discarded, ///< /dev/null
        kept, ///< read with getOutput() or getErrors()
        intoOutput, ///< standard error only: interleaved with standard output, wherever that goes
    };

    /** The program first (a path, or a name looked up on the PATH), then its arguments. */
    explicit ProcessLaunch (std::vector<std::string> programAndArguments) : arguments (std::move (programAndArguments))
    {
    }

    std::vector<std::string> arguments;

    /** Its whole environment, as NAME=value entries: this process's own unless changed. */
    std::vector<std::string> environment = currentEnvironment();

    /** The folder it starts in: this process's own if none. */
    juce::File workingFolder;

    Stream output = Stream::inherited, errors = Stream::inherited;

    /** Run as the unprivileged user nobody when this process runs as root, so that file
        permissions apply to it.
    */
    bool asUnprivilegedUser = false;

    /** Sets a variable, in the place of any the environment held of the same name. */
    void setVariable (const std::string& entry);

    /** Leaves a variable out. */
    void removeVariable (const std::string& name);

    static std::vector<std::string> currentEnvironment();
};

/** A program started in a child process of its own, ended and waited for at the latest when this
    is destroyed, so that no test leaves a process behind.
*/
class RunningProcess
{
public:
    explicit RunningProcess (const ProcessLaunch& launch);

    /** Runs a function in a child process of its own, as the unprivileged user nobody when asked
        to and this process runs as root; the function's result is its exit status (1 if the user
        could not be changed).
    */
    RunningProcess (const std::function<int()>& function, bool asUnprivilegedUser);
    ~RunningProcess();

    /** False if the program could not be started. */
    bool hasStarted() const noexcept { return id > 0; }
    pid_t getId() const noexcept { return id; }

    /** Waits for it to end: its exit status, 128 plus the signal that ended it (as a shell tells),
        or -1 if it never started. Returns the same status again once it has ended.
    */
    int waitForExit();

    /** Ends it with SIGTERM, sent to its id alone, and waits for it; its status as waitForExit(). */
    int end();

    /** What it wrote, where that was kept; complete once it has ended. */
    std::string getOutput() const;
    std::string getErrors() const;

private:
    pid_t id = -1;
    int status = -1;
    bool waited = false;
    std::unique_ptr<juce::TemporaryFile> outputFile, errorFile;

    JUCE_DECLARE_NON_COPYABLE (RunningProcess)
};

/** What a program did that was run to its end. */
struct ProcessResult
{
    int status = -1; ///< as RunningProcess::waitForExit() gives it
    std::string out, err;
};

/** Starts a program and waits for it to end. */
ProcessResult runProcess (const ProcessLaunch& launch);
