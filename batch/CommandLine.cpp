// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "files/Utf8.h"

#include <algorithm>
#include <cstring>

namespace sorvane
{
    namespace
    {
        enum OptionId
        {
            startNoteOption = firstProgramOptionId,
            dryRunOption,
            quietOption,
            libraryOption,
            libraryNameOption,
            noClobberOption,
            backupOption
        };

        const CommandLineGrammar grammar { "sorvane-batch",
                                           true,
                                           { { "start-note", true, startNoteOption },
                                             { "dry-run", false, dryRunOption },
                                             { "quiet", false, quietOption },
                                             { "library", true, libraryOption },
                                             { "library-name", true, libraryNameOption },
                                             { "no-clobber", false, noClobberOption },
                                             { "backup", false, backupOption } } };

        bool parseStartNote (const std::string& text, int& note)
        {
            if (text.empty() || text.size() > 3
                || ! std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; }))
                return false;

            note = std::stoi (text);
            return note <= 127;
        }

        // Reads one of sorvane-batch's own options; says what was wrong with it.
        juce::String readBatchOption (int option, const std::string& value, BatchOptions& options)
        {
            switch (option)
            {
                case startNoteOption:
                    if (! parseStartNote (value, options.startNote))
                        return "invalid start note '" + argumentText (value)
                               + "': expected a whole number from 0 to 127";

                    break;

                case dryRunOption:
                    options.dryRun = true;
                    break;

                case quietOption:
                    options.quiet = true;
                    break;

                case libraryOption:
                    if (! isValidUtf8 (value.data(), value.size())
                        || ! argumentText (value).endsWithIgnoreCase (".dslibrary")
                        || value.size() == std::strlen (".dslibrary"))
                        return "invalid library '" + showAsText (value)
                               + "': expected a file name ending in .dslibrary";

                    options.library = value;
                    break;

                case libraryNameOption:
                    if (value.empty() || ! isValidUtf8 (value.data(), value.size()))
                        return "invalid library name '" + showAsText (value) + "': expected a name in UTF-8";

                    options.libraryName = value;
                    break;

                case noClobberOption:
                    options.noClobber = true;
                    break;

                case backupOption:
                    options.backup = true;
                    break;

                default:
                    break;
            }

            return {};
        }

        // What is wrong with the options taken together, once each has been read.
        juce::String
            findConflict (const BatchOptions& options, const std::string& firstMappedModeOption, bool startNoteGiven)
        {
            if (options.map == MapMode::order && ! firstMappedModeOption.empty())
                return "option '--" + juce::String (firstMappedModeOption) + "' "
                       + "needs --map=names, files, auto, pitch or drums";

            if (options.map != MapMode::order && startNoteGiven)
                return "option '--" + getOptionName (grammar, startNoteOption) + "' " + "goes only with --map=order";

            // As in GNU cp: a preset left alone has nothing to back up.
            if (options.noClobber && options.backup)
                return "options --backup and --no-clobber are mutually exclusive";

            if (! options.libraryName.empty() && options.library.empty())
                return "option '--library-name' needs --library";

            if (options.folders.empty())
                return "missing folder operand";

            return {};
        }
    } // namespace

    BatchCommandLine parseBatchCommandLine (const std::vector<std::string>& arguments)
    {
        BatchCommandLine commandLine;
        auto& options = commandLine.options;
        bool startNoteGiven = false;

        const auto reading = readCommandLine (grammar,
                                              arguments,
                                              options,
                                              [&] (int option, const std::string& value)
                                              {
                                                  startNoteGiven = startNoteGiven || option == startNoteOption;
                                                  return readBatchOption (option, value, options);
                                              });

        commandLine.action = reading.action;
        commandLine.error = reading.error;

        if (reading.action == CommandLineAction::run)
        {
            if (const auto conflict = findConflict (options, reading.firstMappedModeOption, startNoteGiven);
                conflict.isNotEmpty())
            {
                commandLine.action = CommandLineAction::usageError;
                commandLine.error = conflict;
            }
        }

        return commandLine;
    }
} // namespace sorvane
