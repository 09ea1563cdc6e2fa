#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

static bool parseStartNote (const std::string& text, int& note)
{
    if (text.empty() || text.size() > 3 || ! std::all_of (text.begin(), text.end(), [] (char c)
                                                          { return c >= '0' && c <= '9'; }))
        return false;

    note = std::stoi (text);
    return note <= 127;
}

BatchCommandLine parseBatchCommandLine (const std::vector<std::string>& arguments)
{
    BatchCommandLine commandLine;
    auto& options = commandLine.options;

    const auto usageError = [&commandLine] (const juce::String& message)
    {
        commandLine.action = BatchCommandLine::Action::usageError;
        commandLine.error = message;
        return commandLine;
    };

    static const char* const longOptions[] = { "start-note", "recursive", "dry-run", "quiet", "help", "version" };

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (argument == "--")
        {
            options.folders.insert (options.folders.end(), arguments.begin() + (std::ptrdiff_t) i + 1, arguments.end());
            break;
        }

        // A lone "-" is a folder of that name, as is anything not starting with a dash.
        if (argument.size() < 2 || argument[0] != '-')
        {
            options.folders.push_back (argument);
            continue;
        }

        if (argument[1] != '-')
            return usageError ("invalid option -- '" + juce::String::fromUTF8 (argument.data() + 1, 1) + "'");

        const auto equals = argument.find ('=');
        const auto name = argument.substr (2, equals == std::string::npos ? std::string::npos : equals - 2);
        const auto given = juce::String::fromUTF8 (argument.data(), (int) std::min (argument.size(), equals));

        // An exact name wins; otherwise an abbreviation must fit exactly one option.
        std::vector<std::string> matches;

        for (auto* option : longOptions)
        {
            if (name == option)
            {
                matches = { option };
                break;
            }

            if (std::string (option).compare (0, name.size(), name) == 0)
                matches.emplace_back (option);
        }

        if (matches.empty())
            return usageError ("unrecognized option '" + given + "'");

        if (matches.size() > 1)
            return usageError ("option '" + given + "' is ambiguous");

        const auto& option = matches.front();

        if (option == "start-note")
        {
            std::string value;

            if (equals != std::string::npos)
                value = argument.substr (equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return usageError ("option '--start-note' requires an argument");

            if (! parseStartNote (value, options.startNote))
                return usageError ("invalid start note '" + juce::String::fromUTF8 (value.data(), (int) value.size())
                                   + "': expected a whole number from 0 to 127");

            continue;
        }

        if (equals != std::string::npos)
            return usageError ("option '--" + juce::String (option) + "' doesn't allow an argument");

        if (option == "recursive")
            options.recursive = true;
        else if (option == "dry-run")
            options.dryRun = true;
        else if (option == "quiet")
            options.quiet = true;
        else if (option == "help" || option == "version")
        {
            // As GNU tools do: these act at once, whatever follows them.
            commandLine.action = option == "help" ? BatchCommandLine::Action::showHelp : BatchCommandLine::Action::showVersion;
            return commandLine;
        }
    }

    if (options.folders.empty())
        return usageError ("missing folder operand");

    return commandLine;
}

juce::File resolveFolderArgument (const juce::String& argument, juce::String& error)
{
#if JUCE_WINDOWS
    // Windows itself folds "." and ".." by the text of the path, as the framework does.
    juce::ignoreUnused (error);
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
#else
    auto path = argument.startsWithChar ('/') ? argument
                                              : juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + argument;

    // The framework would fold "a/link/.." by the text of the path, which can name another folder
    // than the system does when a link is involved. So the part up to the last "." or ".." is
    // left to the system, and the rest, which names the folder itself, is kept as given.
    juce::StringArray parts;
    parts.addTokens (path, "/", {});
    parts.removeEmptyStrings();

    int lastDotPart = -1;

    for (int i = 0; i < parts.size(); ++i)
        if (parts[i] == "." || parts[i] == "..")
            lastDotPart = i;

    if (lastDotPart < 0)
        return juce::File (path);

    parts.insert (0, {});
    const auto prefix = parts.joinIntoString ("/", 0, lastDotPart + 2);

    if (auto* resolved = realpath (prefix.toRawUTF8(), nullptr))
    {
        auto physical = juce::String::fromUTF8 (resolved);
        std::free (resolved);

        for (int i = lastDotPart + 2; i < parts.size(); ++i)
            physical = physical.trimCharactersAtEnd ("/") + "/" + parts[i];

        return juce::File (physical.isEmpty() ? juce::String ("/") : physical);
    }

    error = std::generic_category().message (errno);
    return {};
#endif
}
