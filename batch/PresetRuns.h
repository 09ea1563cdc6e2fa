// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"

#include <ostream>

namespace sorvane
{
    /** sorvane-batch --render: the notes of a folder's plan or of a preset, written to a WAV
        file. Returns the exit status.
    */
    int runRender (const BatchOptions& options, std::ostream& out, std::ostream& err);

    /** sorvane-batch --check: what each preset would not play as its maker meant, a line each
        on err. Returns the exit status.
    */
    int runCheck (const BatchOptions& options, std::ostream& out, std::ostream& err);
} // namespace sorvane
