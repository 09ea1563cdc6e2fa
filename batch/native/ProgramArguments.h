// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What sorvane-batch's entry point (batch/Main.cpp) needs of each platform
// (ProgramArguments_posix.cpp, ProgramArguments_windows.cpp): its arguments as UTF-8, and whether
// its error output goes to a terminal.
#include <string>
#include <vector>

namespace sorvane
{
    /** The program's arguments after its own name, as UTF-8; on Windows from the command line as the
    system keeps it, and with the console's output set to UTF-8 too.
*/
    std::vector<std::string> getProgramArguments (int argc, char** argv);

    /** Whether standard error is a terminal. */
    bool isErrorOutputATerminal();
} // namespace sorvane
