// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How sorvane-batch names the options that the mapping's words point to: by its flags.
#include "mapping/Diagnostic.h"

namespace sorvane
{
    /** "--middle-c=C5", "--map=drums", "--no-pitch-check", "--no-pitch-tuning". */
    const OptionWords& getFlagWords();
} // namespace sorvane
