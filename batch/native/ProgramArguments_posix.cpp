// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX (Linux): main's own arguments are the bytes as given, which is what sorvane-batch reads a
// folder's name from, and isatty() tells a terminal. Nothing of the framework is involved, so
// nothing to check on a framework upgrade.
#include "ProgramArguments.h"

#include <unistd.h>

namespace sorvane
{
    std::vector<std::string> getProgramArguments (int argc, char** argv)
    {
        std::vector<std::string> arguments;

        for (int i = 1; i < argc; ++i)
            arguments.emplace_back (argv[i]);

        return arguments;
    }

    bool isErrorOutputATerminal() { return isatty (STDERR_FILENO) != 0; }
} // namespace sorvane
