// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"
#include "native/ProgramArguments.h"

#include <cerrno>
#include <cstring>
#include <iostream>

using namespace sorvane;

int main (int argc, char** argv)
{
    std::ios::sync_with_stdio (false);

    auto status = runBatch (getProgramArguments (argc, argv), std::cout, std::cerr, isErrorOutputATerminal());

    // Output that could not be written (a full disk, a closed pipe) is a failure too.
    errno = 0;
    std::cout.flush();

    if (! std::cout)
    {
        std::cerr << "sorvane-batch: write error"
                  << (errno != 0 ? std::string (": ") + std::strerror (errno) : std::string()) << "\n";
        status = status == batchSucceeded ? batchSomeFolderFailed : status;
    }

    return status;
}
