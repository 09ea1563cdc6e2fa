// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary argument vectors for sorvane-batch. Every one must give run, help, version or a usage
// error; a usage error and only a usage error carries a message; a run has at least one folder,
// a start note from 0 to 127, and as its folders exactly the operands, each as given and in the
// order given (every argument that is neither an option nor the value of one, and everything
// after "--"); and reading the same arguments again gives the same result.
//
// Input: the arguments after the program's name, each ended by a zero byte (the last one by the
// end of the input), as the system hands them over.
#include "FuzzChecks.h"

#include "batch/CommandLine.h"

using namespace sorvane;

namespace
{
    std::string describe (const BatchCommandLine& commandLine)
    {
        std::string text = "action " + std::to_string ((int) commandLine.action) + ", error "
                           + showBytes (commandLine.error.toStdString()) + ", map "
                           + std::to_string ((int) commandLine.options.map) + ", start note "
                           + std::to_string (commandLine.options.startNote) + ", middle C "
                           + std::to_string ((int) commandLine.options.middleC) + ", spread "
                           + std::to_string (commandLine.options.spread) + ", loops "
                           + std::to_string (commandLine.options.loops) + ", folders";

        for (auto& folder : commandLine.options.folders)
            text += " " + showBytes (folder);

        return text;
    }

    // The options that take a value, as the help lists them.
    const char* const optionsWithValues[] = { "start-note", "map", "middle-c", "render", "output", "release", "rate" };
    const char* const optionsWithoutValues[] = { "no-spread",      "no-loops",
                                                 "no-pitch-check", "no-pitch-tuning",
                                                 "recursive",      "no-clobber",
                                                 "backup",         "dry-run",
                                                 "quiet",          "help",
                                                 "version",        "check",
                                                 "import",         "no-choices",
                                                 "find-loops",     "mend-loops",
                                                 "no-choke",       "leave-out-problems",
                                                 "no-trim" };

    // True if a long option's name, as written (a whole name or a prefix of one), means an option
    // that takes a value: an exact name, or a prefix of such names only. A run never holds an
    // ambiguous or unknown option, so nothing else needs telling apart.
    bool takesValue (const std::string& written)
    {
        for (auto* name : optionsWithValues)
            if (written == name)
                return true;

        for (auto* name : optionsWithoutValues)
            if (written == name)
                return false;

        for (auto* name : optionsWithoutValues)
            if (std::string (name).compare (0, written.size(), written) == 0)
                return false;

        return true;
    }

    // The operands of an argument vector, worked out from the options' grammar alone.
    std::vector<std::string> operandsOf (const std::vector<std::string>& arguments)
    {
        std::vector<std::string> operands;

        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const auto& argument = arguments[i];

            if (argument == "--")
            {
                operands.insert (operands.end(), arguments.begin() + (std::ptrdiff_t) i + 1, arguments.end());
                break;
            }

            if (argument.size() < 2 || argument[0] != '-')
            {
                operands.push_back (argument);
                continue;
            }

            // An option; without "=", one that takes a value takes the next argument, whatever it is.
            if (argument.find ('=') == std::string::npos && takesValue (argument.substr (2)))
                ++i;
        }

        return operands;
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto arguments = size == 0 ? std::vector<std::string>() : splitBytes (data, size, std::string (1, '\0'));
    std::string shownArguments;

    for (auto& argument : arguments)
        shownArguments += showBytes (argument) + " ";

    const auto commandLine = parseBatchCommandLine (arguments);
    const auto& options = commandLine.options;
    const auto shown = "arguments " + shownArguments + "\ngave " + describe (commandLine);

    switch (commandLine.action)
    {
        case BatchCommandLine::Action::run:
            FUZZ_CHECK (! options.folders.empty(), shown);
            FUZZ_CHECK (options.startNote >= 0 && options.startNote <= 127, shown);
            FUZZ_CHECK (options.folders == operandsOf (arguments), shown);
            FUZZ_CHECK (commandLine.error.isEmpty(), shown);
            break;
        case BatchCommandLine::Action::showHelp:
        case BatchCommandLine::Action::showVersion:
            FUZZ_CHECK (commandLine.error.isEmpty(), shown);
            break;
        case BatchCommandLine::Action::usageError:
            FUZZ_CHECK (commandLine.error.isNotEmpty(), shown);
            break;
        default:
            failProperty ("an action outside the four", shown);
    }

    // Nothing may be left over from one reading to the next (getopt_long keeps state of its own).
    const auto again = parseBatchCommandLine (arguments);
    FUZZ_CHECK (describe (again) == describe (commandLine) && again.options.recursive == options.recursive
                    && again.options.dryRun == options.dryRun && again.options.quiet == options.quiet,
                shown + "\nthen " + describe (again));
    return 0;
}
