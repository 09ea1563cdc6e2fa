// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
    /** The program's name, as it names itself in its messages. */
    extern const char* const batchProgramName;

    /** What --help prints. */
    extern const char* const batchHelpText;

    /** What --version prints. */
    juce::String getBatchVersionText();
} // namespace sorvane
