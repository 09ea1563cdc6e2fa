// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"

#include <ostream>

namespace sorvane
{
    /** sorvane-batch --import: each source's preset written (or, with --dry-run, listed), a line
        each on out, what was not carried over and what failed on err. Returns the exit status.
    */
    int runImport (const BatchOptions& options, std::ostream& out, std::ostream& err);
} // namespace sorvane
