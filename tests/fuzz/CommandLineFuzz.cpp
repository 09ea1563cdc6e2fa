// Arbitrary argument vectors for sorvane-batch. Every one must give run, help, version or a usage
// error; a usage error and only a usage error carries a message; a run has at least one folder,
// each an argument exactly as given and in the order given, and a start note from 0 to 127; and
// reading the same arguments again gives the same result.
//
// Input: the arguments after the program's name, each ended by a zero byte (the last one by the
// end of the input), as the system hands them over.
#include "FuzzChecks.h"

#include "batch/CommandLine.h"

namespace
{
    std::string describe (const BatchCommandLine& commandLine)
    {
        std::string text = "action " + std::to_string ((int) commandLine.action) + ", error " + showBytes (commandLine.error.toStdString())
                           + ", map " + std::to_string ((int) commandLine.options.map) + ", start note " + std::to_string (commandLine.options.startNote)
                           + ", middle C " + std::to_string ((int) commandLine.options.middleC) + ", spread " + std::to_string (commandLine.options.spread)
                           + ", folders";

        for (auto& folder : commandLine.options.folders)
            text += " " + showBytes (folder);

        return text;
    }

    bool isSubsequence (const std::vector<std::string>& part, const std::vector<std::string>& whole)
    {
        size_t next = 0;

        for (auto& item : whole)
            if (next < part.size() && part[next] == item)
                ++next;

        return next == part.size();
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
            FUZZ_CHECK (isSubsequence (options.folders, arguments), shown);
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
    FUZZ_CHECK (describe (again) == describe (commandLine)
                    && again.options.recursive == options.recursive
                    && again.options.dryRun == options.dryRun
                    && again.options.quiet == options.quiet,
                shown + "\nthen " + describe (again));
    return 0;
}
