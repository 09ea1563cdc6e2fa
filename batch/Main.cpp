#include "BatchCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#if JUCE_WINDOWS
#include <windows.h>

#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

// The folders arrive as UTF-8: on Windows the command line is read as the UTF-16 the system
// keeps, since main's own arguments are in the local code page and would lose other letters.
static std::vector<std::string> getArguments ([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    std::vector<std::string> arguments;

#if JUCE_WINDOWS
    int numArguments = 0;

    if (auto** wideArguments = CommandLineToArgvW (GetCommandLineW(), &numArguments))
    {
        for (int i = 1; i < numArguments; ++i)
            arguments.push_back (juce::String (wideArguments[i]).toStdString());

        LocalFree (wideArguments);
    }

    SetConsoleOutputCP (CP_UTF8);
#else
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back (argv[i]);
#endif

    return arguments;
}

static bool isErrorOutputATerminal()
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (STDERR_FILENO) != 0;
#endif
}

int main (int argc, char** argv)
{
    std::ios::sync_with_stdio (false);

    auto status = runBatch (getArguments (argc, argv), std::cout, std::cerr, isErrorOutputATerminal());

    // Output that could not be written (a full disk, a closed pipe) is a failure too.
    errno = 0;
    std::cout.flush();

    if (! std::cout)
    {
        std::cerr << "sorvane-batch: write error" << (errno != 0 ? std::string (": ") + std::strerror (errno) : std::string()) << "\n";
        status = status == batchSucceeded ? batchSomeFolderFailed : status;
    }

    return status;
}
