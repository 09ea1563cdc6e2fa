// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineGrammar.h"

#include <algorithm>
#include <utility>

#include <getopt.h>

namespace sorvane
{
    namespace
    {
        enum SharedOptionId
        {
            mapOption = 0x100,
            middleCOption,
            noSpreadOption,
            noLoopsOption,
            findLoopsOption,
            mendLoopsOption,
            noPitchCheckOption,
            noPitchTuningOption,
            layersOption,
            noChokeOption,
            noTrimOption,
            recursiveOption,
            helpOption,
            versionOption
        };

        static_assert (versionOption < firstProgramOptionId);

        const ProgramOption mappingOptions[] = { { "map", true, mapOption },
                                                 { "middle-c", true, middleCOption },
                                                 { "no-spread", false, noSpreadOption },
                                                 { "no-loops", false, noLoopsOption },
                                                 { "find-loops", false, findLoopsOption },
                                                 { "mend-loops", false, mendLoopsOption },
                                                 { "no-pitch-check", false, noPitchCheckOption },
                                                 { "no-pitch-tuning", false, noPitchTuningOption },
                                                 { "layers", true, layersOption },
                                                 { "no-choke", false, noChokeOption },
                                                 { "no-trim", false, noTrimOption },
                                                 { "recursive", false, recursiveOption } };

        const ProgramOption lastOptions[] = { { "help", false, helpOption }, { "version", false, versionOption } };

        bool parseMapMode (const std::string& text, MapMode& mode)
        {
            const std::pair<const char*, MapMode> modes[] = {
                { "order", MapMode::order },    { "names", MapMode::names }, { "files", MapMode::files },
                { "auto", MapMode::automatic }, { "pitch", MapMode::pitch }, { "drums", MapMode::drums }
            };

            for (auto& [name, value] : modes)
                if (text == name)
                    return (mode = value, true);

            return false;
        }

        bool parseMiddleC (const std::string& text, MiddleC& middleC)
        {
            const std::pair<char, MiddleC> settings[] = { { '3', MiddleC::c3 },
                                                          { '4', MiddleC::c4 },
                                                          { '5', MiddleC::c5 } };

            if (text.size() == 2 && (text[0] == 'C' || text[0] == 'c'))
                for (auto& [octave, setting] : settings)
                    if (text[1] == octave)
                        return (middleC = setting, true);

            return false;
        }

        // The table getopt_long reads: the program's own options first, in the order given, then
        // the mapping's, then --help and --version.
        std::vector<::option> makeOptionTable (const CommandLineGrammar& grammar)
        {
            std::vector<::option> table;

            const auto add = [&table] (const ProgramOption& o) {
                table.push_back ({ o.name, o.takesValue ? required_argument : no_argument, nullptr, o.id });
            };

            for (auto& o : grammar.ownOptions)
                add (o);

            for (auto& o : mappingOptions)
                add (o);

            for (auto& o : lastOptions)
                add (o);

            table.push_back ({ nullptr, 0, nullptr, 0 });
            return table;
        }

        // The long option with this id, or nothing for an id of none of them (a short option's).
        const char* findOptionName (int optionId, const ::option* table)
        {
            for (auto* option = table; option->name != nullptr; ++option)
                if (option->val == optionId)
                    return option->name;

            return nullptr;
        }

        // getopt_long says only that something was wrong with an argument; the message says what,
        // as the GNU tools word it.
        juce::String describeMistake (const std::string& argument, int optionId, const ::option* table)
        {
            if (argument.size() < 2 || argument[1] != '-')
                return "invalid option -- '" + argumentText (argument.substr (1, 1)) + "'";

            const auto equals = argument.find ('=');
            const auto given = argumentText (argument.substr (0, equals));

            if (auto* optionName = findOptionName (optionId, table))
            {
                const auto name = "'--" + juce::String (optionName) + "'";
                return equals != std::string::npos ? "option " + name + " doesn't allow an argument"
                                                   : "option " + name + " requires an argument";
            }

            const auto name = argument.substr (2, equals == std::string::npos ? std::string::npos : equals - 2);
            int numMatches = 0;

            for (auto* option = table; option->name != nullptr; ++option)
                if (std::string (option->name).compare (0, name.size(), name) == 0)
                    ++numMatches;

            return numMatches > 1 ? "option '" + given + "' is ambiguous" : "unrecognized option '" + given + "'";
        }

        juce::String readMapMode (const std::string& value, bool takesOrderMode, MapMode& mode)
        {
            if (! takesOrderMode)
            {
                // The map window shows the mapped modes only.
                if (! parseMapMode (value, mode) || mode == MapMode::order)
                    return "invalid map mode '" + argumentText (value)
                           + "': expected names, files, auto, pitch or drums";
            }
            else if (! parseMapMode (value, mode))
            {
                return "invalid map mode '" + argumentText (value)
                       + "': expected order, names, files, auto, pitch or drums";
            }

            return {};
        }

        // Reads one of the options that set up a mapping into mapping; says what was wrong with it.
        juce::String readMappingOption (int option,
                                        const std::string& value,
                                        const CommandLineGrammar& grammar,
                                        MappingArguments& mapping,
                                        CommandLineReading& reading)
        {
            switch (option)
            {
                case mapOption:
                    mapping.mapGiven = true;
                    return readMapMode (value, grammar.takesOrderMode, mapping.map);

                case recursiveOption:
                    mapping.recursive = true;
                    return {};

                case middleCOption:
                    // The map window offers the convention its audio bears out beside the folder
                    // instead.
                    mapping.findMiddleC = value == "auto" && grammar.takesOrderMode;
                    mapping.middleCGiven = true;

                    if (! mapping.findMiddleC && ! parseMiddleC (value, mapping.middleC))
                        return "invalid middle C '" + argumentText (value) + "': expected C3, C4, C5"
                               + (grammar.takesOrderMode ? " or auto" : "");

                    break;

                case noSpreadOption:
                    mapping.spread = false;
                    break;

                case noLoopsOption:
                    mapping.loops = false;
                    break;

                case findLoopsOption:
                    mapping.findLoops = true;
                    break;

                case mendLoopsOption:
                    mapping.mendLoops = true;
                    break;

                case noPitchCheckOption:
                    mapping.checkPitch = false;
                    break;

                case noPitchTuningOption:
                    mapping.tuneByAudio = false;
                    break;

                case layersOption:
                    if (value != "names" && value != "loudness")
                        return "invalid layers '" + argumentText (value) + "': expected names or loudness";

                    mapping.layersByLoudness = value == "loudness";
                    mapping.layersGiven = true;
                    break;

                case noChokeOption:
                    mapping.choke = false;
                    break;

                case noTrimOption:
                    mapping.trimSilence = false;
                    break;

                default:
                    break;
            }

            // The rest go with the mapped modes alone.
            if (reading.firstMappedModeOption.empty())
                for (auto& o : mappingOptions)
                    if (o.id == option)
                        reading.firstMappedModeOption = o.name;

            return {};
        }
    } // namespace

    CommandLineReading
        readCommandLine (const CommandLineGrammar& grammar,
                         const std::vector<std::string>& arguments,
                         MappingArguments& mapping,
                         const std::function<juce::String (int id, const std::string& value)>& readOwnOption)
    {
        const auto table = makeOptionTable (grammar);
        CommandLineReading reading;

        const auto usageError = [&reading] (const juce::String& message)
        {
            reading.action = CommandLineAction::usageError;
            reading.error = message;
            return reading;
        };

        // getopt_long works on a C argument vector, which it may reorder; it gets a copy.
        std::vector<std::string> strings { grammar.programName };
        strings.insert (strings.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;

        for (auto& s : strings)
            argv.push_back (s.data());

        argv.push_back (nullptr);
        const auto argc = (int) strings.size();

        // "-" hands back every folder in its place (so that the order stays as given, whatever
        // POSIXLY_CORRECT says) and ":" reports a missing value apart; the messages are ours.
        optind = 0;
        opterr = 0;

        for (;;)
        {
            const auto argumentIndex = std::max (1, optind);
            optarg = nullptr;
            const auto option = getopt_long (argc, argv.data(), "-:", table.data(), nullptr);

            if (option == -1)
                break;

            if (option == helpOption || option == versionOption)
            {
                // As GNU tools do: these act at once, whatever follows them.
                reading.action = option == helpOption ? CommandLineAction::showHelp : CommandLineAction::showVersion;
                return reading;
            }

            const std::string value (optarg != nullptr ? optarg : "");
            juce::String error;

            if (option == 1)
                mapping.folders.push_back (value);
            else if (option >= firstProgramOptionId)
                error = readOwnOption (option, value);
            else if (option >= mapOption)
                error = readMappingOption (option, value, grammar, mapping, reading);
            else
                error = describeMistake (strings[(size_t) argumentIndex], optopt, table.data());

            if (error.isNotEmpty())
                return usageError (error);
        }

        for (int i = optind; i < argc; ++i)
            mapping.folders.push_back (strings[(size_t) i]);

        return reading;
    }

    juce::String getOptionName (const CommandLineGrammar& grammar, int id)
    {
        const auto* name = findOptionName (id, makeOptionTable (grammar).data());
        return name != nullptr ? juce::String (name) : juce::String();
    }

    juce::String argumentText (const std::string& argument)
    {
        return juce::String::fromUTF8 (argument.data(), (int) argument.size());
    }

    MapOptions getMapOptions (const MappingArguments& arguments)
    {
        MapOptions options;
        options.mode = arguments.map;
        options.middleC = arguments.middleC;
        options.spread = arguments.spread;
        options.loops = arguments.loops;
        options.findLoops = arguments.findLoops;
        options.mendLoops = arguments.mendLoops;
        options.checkPitch = arguments.checkPitch;
        options.findMiddleC = arguments.findMiddleC;
        options.tuneByAudio = arguments.tuneByAudio;
        options.layersByLoudness = arguments.layersByLoudness;
        options.choke = arguments.choke;
        options.leaveOutProblems = arguments.leaveOutProblems;
        options.trimSilence = arguments.trimSilence;
        return options;
    }
} // namespace sorvane
