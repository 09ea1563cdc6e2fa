// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "files/Utf8.h"
#include "mapping/NoteNames.h"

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
            backupOption,
            renderOption,
            outputOption,
            releaseOption,
            rateOption,
            checkOption,
            noChoicesOption,
            leaveOutProblemsOption,
            importOption,
            presetOption
        };

        const CommandLineGrammar grammar { "sorvane-batch",
                                           true,
                                           { { "start-note", true, startNoteOption },
                                             { "dry-run", false, dryRunOption },
                                             { "quiet", false, quietOption },
                                             { "library", true, libraryOption },
                                             { "library-name", true, libraryNameOption },
                                             { "no-clobber", false, noClobberOption },
                                             { "backup", false, backupOption },
                                             { "render", true, renderOption },
                                             { "output", true, outputOption },
                                             { "release", true, releaseOption },
                                             { "rate", true, rateOption },
                                             { "check", false, checkOption },
                                             { "no-choices", false, noChoicesOption },
                                             { "leave-out-problems", false, leaveOutProblemsOption },
                                             { "import", false, importOption },
                                             { "preset", true, presetOption } } };

        bool parseStartNote (const std::string& text, int& note)
        {
            if (text.empty() || text.size() > 3
                || ! std::all_of (text.begin(), text.end(), [] (char c) { return c >= '0' && c <= '9'; }))
                return false;

            note = std::stoi (text);
            return note <= 127;
        }

        // A decimal number of seconds, from 0 to the most given.
        std::optional<double> parseSeconds (const std::string& text, double most)
        {
            if (text.empty() || text.size() > 12
                || ! std::all_of (text.begin(), text.end(), [] (char c) { return (c >= '0' && c <= '9') || c == '.'; })
                || std::count (text.begin(), text.end(), '.') > 1 || text == ".")
                return {};

            const auto seconds = std::stod (text);
            return seconds <= most ? std::optional<double> (seconds) : std::nullopt;
        }

        // NOTE[:VELOCITY[:SECONDS]][,NOTE...], each note a number or a name as the mapping reads
        // names with the middle C given.
        juce::String readRenderNotes (const std::string& text, MiddleC middleC, std::vector<RenderedNote>& notes)
        {
            if (! isValidUtf8 (text.data(), text.size()))
                return "invalid notes '" + showAsText (text) + "' for --render: expected NOTE[:VELOCITY[:SECONDS]],...";

            for (auto& item : juce::StringArray::fromTokens (argumentText (text), ",", ""))
            {
                const auto fields = juce::StringArray::fromTokens (item, ":", "");
                const auto bad = [&item] (const juce::String& expected)
                { return "invalid note '" + item + "' for --render: expected " + expected; };
                RenderedNote note;

                if (fields.size() > 3 || notes.size() >= 128)
                    return bad ("NOTE[:VELOCITY[:SECONDS]], up to 128 of them");

                const auto& name = fields[0];
                int number = -1;

                if (parseStartNote (name.toStdString(), number))
                    note.note = number;
                else if (const auto named = parseNoteName (name, middleC);
                         named.has_value() && *named >= 0 && *named <= 127)
                    note.note = *named;
                else
                    return bad ("a note from 0 to 127, by number or by name such as C4");

                if (fields.size() > 1)
                {
                    if (! parseStartNote (fields[1].toStdString(), note.velocity) || note.velocity < 1)
                        return bad ("a velocity from 1 to 127");
                }

                if (fields.size() > 2)
                {
                    const auto seconds = parseSeconds (fields[2].toStdString(), 3600.0);

                    if (! seconds.has_value() || *seconds <= 0)
                        return bad ("seconds above 0, up to 3600");

                    note.seconds = *seconds;
                }

                notes.push_back (note);
            }

            return notes.empty() ? "invalid notes '' for --render: expected NOTE[:VELOCITY[:SECONDS]],..."
                                 : juce::String();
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

                case noChoicesOption:
                    options.useChoices = false;
                    break;

                case leaveOutProblemsOption:
                    options.leaveOutProblems = true;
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

                case outputOption:
                    if (! isValidUtf8 (value.data(), value.size()) || ! argumentText (value).endsWithIgnoreCase (".wav")
                        || value.size() == std::strlen (".wav"))
                        return "invalid output '" + showAsText (value) + "': expected a file name ending in .wav";

                    options.output = value;
                    break;

                case releaseOption:
                    if (options.release = parseSeconds (value, 600.0); ! options.release.has_value())
                        return "invalid release '" + argumentText (value) + "': expected seconds from 0 to 600";

                    break;

                case rateOption:
                    if (int rate = 0;
                        value.size() <= 6
                        && std::all_of (value.begin(), value.end(), [] (char c) { return c >= '0' && c <= '9'; })
                        && ! value.empty() && (rate = std::stoi (value)) >= 8000 && rate <= 384000)
                        options.rate = rate;
                    else
                        return "invalid rate '" + argumentText (value)
                               + "': expected a whole number of Hz from 8000 to 384000";

                    break;

                case checkOption:
                    options.check = true;
                    break;

                case importOption:
                    options.importing = true;
                    break;

                case presetOption:
                {
                    // Split as bytes: the value may be any bytes, and need not be UTF-8.
                    const auto colon = value.find (':');
                    int bank = -1, program = -1;

                    if (colon == std::string::npos || value.find (':', colon + 1) != std::string::npos
                        || ! parseStartNote (value.substr (0, colon), bank)
                        || ! parseStartNote (value.substr (colon + 1), program))
                        return "invalid preset '" + showAsText (value)
                               + "': expected BANK:PROGRAM, each a whole number from 0 to 127";

                    options.presets.emplace_back (bank, program);
                    break;
                }

                default:
                    break;
            }

            return {};
        }

        // What is wrong with the options taken together, once each has been read.
        // What is wrong with --render, --check and the options that go with them.
        juce::String
            findPlayerConflict (const BatchOptions& options, const std::string& renderNotes, bool renderOptionGiven)
        {
            const auto rendering = ! renderNotes.empty();

            if (rendering && options.check)
                return "options --render and --check are mutually exclusive";

            if (! rendering && renderOptionGiven)
                return juce::String ("option '--")
                       + (! options.output.empty()      ? "output"
                          : options.release.has_value() ? "release"
                                                        : "rate")
                       + "' needs --render";

            if (! rendering && ! options.check)
                return {};

            const auto name = juce::String (rendering ? "--render" : "--check");

            if (! options.library.empty() || options.dryRun || options.recursive || options.noClobber || options.backup)
                return "option '--"
                       + juce::String (! options.library.empty() ? "library"
                                       : options.dryRun          ? "dry-run"
                                       : options.recursive       ? "recursive"
                                       : options.noClobber       ? "no-clobber"
                                                                 : "backup")
                       + "' does not go with " + name;

            if (rendering && options.output.empty())
                return "option '--render' needs --output";

            if (options.folders.empty())
                return rendering ? "missing folder or preset operand" : "missing preset operand";

            if (rendering && options.folders.size() > 1)
                return "option '--render' takes one folder or preset";

            return {};
        }

        // What does not go with --import: the options of a folder's mapping, a render's and a check's.
        juce::String findImportConflict (const BatchOptions& options,
                                         const std::string& firstMappedModeOption,
                                         bool startNoteGiven,
                                         bool renderOptionGiven,
                                         bool renderGiven)
        {
            const auto notWith = [] (const juce::String& option)
            { return "option '--" + option + "' does not go with --import"; };

            if (renderGiven || options.release.has_value() || options.rate.has_value())
                return notWith (renderGiven ? "render" : options.release.has_value() ? "release" : "rate");

            if (options.check || options.recursive || ! options.useChoices)
                return notWith (options.check ? "check" : options.recursive ? "recursive" : "no-choices");

            if (options.mapGiven || startNoteGiven || ! firstMappedModeOption.empty())
                return notWith (options.mapGiven ? juce::String ("map")
                                : startNoteGiven ? juce::String ("start-note")
                                                 : juce::String (firstMappedModeOption));

            if (options.noClobber && options.backup)
                return "options --backup and --no-clobber are mutually exclusive";

            if (! options.libraryName.empty() && options.library.empty())
                return "option '--library-name' needs --library";

            if (renderOptionGiven && options.output.empty())
                return "invalid output '': expected a folder";

            if (options.folders.empty())
                return "missing source operand";

            return {};
        }

        juce::String
            findConflict (const BatchOptions& options, const std::string& firstMappedModeOption, bool startNoteGiven)
        {
            if (options.map == MapMode::order && (! firstMappedModeOption.empty() || options.leaveOutProblems))
                return "option '--"
                       + juce::String (firstMappedModeOption.empty() ? "leave-out-problems"
                                                                     : firstMappedModeOption.c_str())
                       + "' " + "needs --map=names, files, auto, pitch or drums";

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

    GivenOptions getGivenOptions (const BatchOptions& options)
    {
        // The other options of a mapping are given outright where they are turned off.
        GivenOptions given;
        given.mode = options.mapGiven;
        given.middleC = options.middleCGiven;
        given.spread = ! options.spread;
        given.loops = ! options.loops;
        given.findLoops = options.findLoops;
        given.mendLoops = options.mendLoops;
        given.checkPitch = ! options.checkPitch;
        given.tuneByAudio = ! options.tuneByAudio;
        given.trimSilence = ! options.trimSilence;
        given.layersByLoudness = options.layersGiven;
        given.choke = ! options.choke;
        return given;
    }

    BatchCommandLine parseBatchCommandLine (const std::vector<std::string>& arguments)
    {
        BatchCommandLine commandLine;
        auto& options = commandLine.options;
        bool startNoteGiven = false, renderOptionGiven = false;
        std::string renderNotes, outputError;

        const auto reading = readCommandLine (
            grammar,
            arguments,
            options,
            [&] (int option, const std::string& value)
            {
                startNoteGiven = startNoteGiven || option == startNoteOption;
                renderOptionGiven =
                    renderOptionGiven || option == outputOption || option == releaseOption || option == rateOption;

                // The notes are read once --middle-c, wherever it stands, is known.
                if (option == renderOption)
                    return (renderNotes = value).empty()
                               ? juce::String ("invalid notes '' for --render: expected NOTE[:VELOCITY[:SECONDS]],...")
                               : juce::String();

                // An output that is no WAV file may be an import's folder, which --import, wherever
                // it stands, says.
                if (option == outputOption)
                {
                    outputError = readBatchOption (option, value, options).toStdString();
                    options.output = value;
                    return juce::String();
                }

                return readBatchOption (option, value, options);
            });

        commandLine.action = reading.action;
        commandLine.error = reading.error;

        if (reading.action == CommandLineAction::run && options.importing)
        {
            if (const auto conflict = findImportConflict (
                    options, reading.firstMappedModeOption, startNoteGiven, renderOptionGiven, ! renderNotes.empty());
                conflict.isNotEmpty())
            {
                commandLine.action = CommandLineAction::usageError;
                commandLine.error = conflict;
            }

            return commandLine;
        }

        if (reading.action == CommandLineAction::run && ! options.presets.empty())
        {
            commandLine.action = CommandLineAction::usageError;
            commandLine.error = "option '--preset' needs --import";
            return commandLine;
        }

        if (reading.action == CommandLineAction::run && ! outputError.empty())
        {
            commandLine.action = CommandLineAction::usageError;
            commandLine.error = juce::String::fromUTF8 (outputError.data(), (int) outputError.size());
            return commandLine;
        }

        if (reading.action == CommandLineAction::run && ! renderNotes.empty())
        {
            if (const auto error = readRenderNotes (renderNotes, options.middleC, options.render); error.isNotEmpty())
            {
                commandLine.action = CommandLineAction::usageError;
                commandLine.error = error;
            }
        }

        if (reading.action == CommandLineAction::run && commandLine.action == CommandLineAction::run)
        {
            if (const auto conflict = findPlayerConflict (options, renderNotes, renderOptionGiven);
                conflict.isNotEmpty())
            {
                commandLine.action = CommandLineAction::usageError;
                commandLine.error = conflict;
            }
        }

        if (reading.action == CommandLineAction::run && commandLine.action == CommandLineAction::run)
        {
            // A render's note names are read with --middle-c, whatever the mode.
            const auto& firstMappedModeOption = ! renderNotes.empty() && reading.firstMappedModeOption == "middle-c"
                                                    ? std::string()
                                                    : reading.firstMappedModeOption;

            if (const auto conflict = findConflict (options, firstMappedModeOption, startNoteGiven);
                conflict.isNotEmpty())
            {
                commandLine.action = CommandLineAction::usageError;
                commandLine.error = conflict;
            }
        }

        return commandLine;
    }
} // namespace sorvane
