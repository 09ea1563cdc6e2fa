// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: main's own arguments are in the local code page and would lose the letters it lacks,
// so the command line is read as the UTF-16 the system keeps (CommandLineToArgvW) and turned
// into UTF-8 by the framework's String, and the console is told to show UTF-8. On a framework
// upgrade, check that String still turns UTF-16 with surrogate pairs into the same UTF-8.
#include "ProgramArguments.h"

#include <juce_core/juce_core.h>

#include <cstdio>

#include <windows.h>

#include <io.h>
#include <shellapi.h>

namespace sorvane
{
    std::vector<std::string> getProgramArguments (int, char**)
    {
        std::vector<std::string> arguments;
        int numArguments = 0;

        if (auto** wideArguments = CommandLineToArgvW (GetCommandLineW(), &numArguments))
        {
            for (int i = 1; i < numArguments; ++i)
                arguments.push_back (juce::String (wideArguments[i]).toStdString());

            LocalFree (wideArguments);
        }

        SetConsoleOutputCP (CP_UTF8);
        return arguments;
    }

    bool isErrorOutputATerminal() { return _isatty (_fileno (stderr)) != 0; }
} // namespace sorvane
