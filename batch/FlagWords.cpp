// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlagWords.h"

namespace sorvane
{
    const OptionWords& getFlagWords()
    {
        static const OptionWords words { "--middle-c=",          "",
                                         "--map=drums",          "--no-pitch-check",
                                         "--no-pitch-tuning",    "--mend-loops",
                                         "--leave-out-problems", "--no-trim",
                                         "--layers=loudness",    "--no-choke" };
        return words;
    }
} // namespace sorvane
