// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line as sorvane-batch and Sorvane Map both read it: the options that set up a
// mapping, --recursive, --help, --version and the folders, read the GNU way, beside each
// program's own options, which the program reads itself.
#include "mapping/MapOptions.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace sorvane
{
    /** What a program is asked to do by its command line. */
    enum class CommandLineAction
    {
        run,
        showHelp,
        showVersion,
        usageError
    };

    /** What both programs take from a command line: how the folders are mapped, whether the
    folders below them are taken too, and the folders.
*/
    struct MappingArguments
    {
        MapMode map = MapMode::order;
        MiddleC middleC = MiddleC::c4; ///< for the mapped modes
        bool findMiddleC = false; ///< --middle-c=auto: each folder's names read as its audio bears out
        bool spread = true; ///< for the mapped modes
        bool loops = true; ///< for the mapped modes
        bool findLoops = false; ///< for the mapped modes: a loop found where a sustained sample has none
        bool mendLoops = false; ///< for the mapped modes: a file's loop that clicks moved or crossfaded
        bool checkPitch = true; ///< for the names, files and automatic modes
        bool tuneByAudio = true; ///< with the check: a file without a tuning of its own takes its audio's
        bool layersByLoudness = false; ///< --layers=loudness: named layers' velocities placed by their loudness
        bool choke = true; ///< false for --no-choke: a kit's open hat rings on under the closed one
        bool leaveOutProblems = false; ///< a program's own option may ask for it: samples with problems left out
        bool trimSilence = true; ///< where heard: a sample that starts after some silence plays from its sound
        bool mapGiven = false, middleCGiven = false,
             layersGiven = false; ///< --map, --middle-c and --layers were given outright
        bool recursive = false;
        std::vector<std::string> folders; ///< as given, in UTF-8
    };

    /** The mapping the shared options ask for (--map=order gives the order mode, which the mapping
        itself never takes), with no root chosen for any sample.
    */
    MapOptions getMapOptions (const MappingArguments& arguments);

    /** One of a program's own long options, beside the shared ones. */
    struct ProgramOption
    {
        const char* name;
        bool takesValue;
        int id; ///< firstProgramOptionId or above
    };

    /** The shared options' ids lie below this. */
    constexpr int firstProgramOptionId = 0x200;

    /** How one program reads its command line. */
    struct CommandLineGrammar
    {
        const char* programName;
        bool takesOrderMode; ///< --map=order and --middle-c=auto: sorvane-batch's, not the map window's
        std::vector<ProgramOption> ownOptions;
    };

    /** What came of reading a command line. */
    struct CommandLineReading
    {
        CommandLineAction action = CommandLineAction::run;
        juce::String error; ///< what was wrong, for a usage error
        std::string
            firstMappedModeOption; ///< the first option given that sets up a mapped mode, for a check against the mode
    };

    /** Reads the arguments that follow the program's name with getopt_long, the GNU way: long
    options may be abbreviated while that is unambiguous, take their value after "=" or as the
    next argument, and may stand anywhere before "--", after which everything is a folder. The
    shared options go into mapping; each of the program's own is handed, in its place, to
    readOwnOption with its id and value, which says what was wrong with it, or nothing. --help and
    --version act at once, whatever follows them.
*/
    CommandLineReading
        readCommandLine (const CommandLineGrammar& grammar,
                         const std::vector<std::string>& arguments,
                         MappingArguments& mapping,
                         const std::function<juce::String (int id, const std::string& value)>& readOwnOption);

    /** The long name of a program's own option, without its "--". */
    juce::String getOptionName (const CommandLineGrammar& grammar, int id);

    /** An argument's bytes as text, for a message: the framework's reading of them as UTF-8. */
    juce::String argumentText (const std::string& argument);
} // namespace sorvane
