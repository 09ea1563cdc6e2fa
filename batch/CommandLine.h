// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FolderChoices.h"
#include "options/CommandLineGrammar.h"
#include "options/FolderArgument.h"
#include "player/OfflineRender.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace sorvane
{
    /** What sorvane-batch is asked to do, read from its command line: the mapping both programs
    take, and its own options.
*/
    struct BatchOptions : MappingArguments
    {
        int startNote = 60; ///< for the order mode
        bool dryRun = false;
        bool quiet = false;
        bool noClobber = false; ///< leave every existing preset and library as it is
        bool backup = false; ///< keep each preset and library replaced as its backup, "<file>~"
        std::string library; ///< the .dslibrary file to pack the presets into, as given; empty for none
        std::string libraryName; ///< the library's name, as given; empty for the file's name
        std::vector<RenderedNote> render; ///< the notes --render plays; empty for no render
        std::string output; ///< the WAV file a render goes to, or the folder imports go to, as given
        std::optional<double> release; ///< the seconds rendered after the last note's release
        std::optional<double> rate; ///< the render's rate; none for the samples'
        bool check = false; ///< check the presets given, rather than make presets
        bool useChoices = true; ///< false for --no-choices: each folder's choices file is not read
        bool importing = false; ///< --import: the operands are instruments of other formats
        std::vector<std::pair<int, int>>
            presets; ///< --preset: the banks and programs of a SoundFont's to import; empty for all
    };

    /** The mapping options the command line gave outright, which a folder's choices file leaves
        as they are.
    */
    GivenOptions getGivenOptions (const BatchOptions& options);

    /** The result of reading the command line. */
    struct BatchCommandLine
    {
        using Action = CommandLineAction;

        Action action = Action::run;
        BatchOptions options;
        juce::String error; ///< what was wrong, for a usage error
    };

    /** Reads the arguments that follow the program's name with getopt_long, the GNU way: long
    options may be abbreviated while that is unambiguous, take their value after "=" or as the
    next argument, and may stand anywhere before "--", after which everything is a folder.
*/
    BatchCommandLine parseBatchCommandLine (const std::vector<std::string>& arguments);
} // namespace sorvane
