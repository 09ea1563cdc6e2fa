// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "options/CommandLineGrammar.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace sorvane
{
    /** What sorvane-map is asked to do, read from its command line. */
    struct MapCommandLine
    {
        using Action = CommandLineAction;

        Action action = Action::run;
        MappingArguments options;
        juce::String error; ///< what was wrong, for a usage error
    };

    /** sorvane-map's command line, read as sorvane-batch's is: the options that set up a mapping
    (--map, --middle-c, --no-spread, --no-loops, --no-pitch-check, --no-pitch-tuning,
    --recursive), --help and --version, and any number of folders, none included. The mode is auto
    where none is given, and the order mode is not one of its modes.
*/
    MapCommandLine parseMapCommandLine (const std::vector<std::string>& arguments);

    /** What sorvane-map --help prints. */
    extern const char* const mapHelpText;
} // namespace sorvane
