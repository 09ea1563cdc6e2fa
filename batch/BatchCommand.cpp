/*
 * Turns a command line into presets, one for each folder that holds samples. The arguments are
 * parsed first; help, version text and usage errors are answered at once, and otherwise the
 * options go to a run object. That object makes each folder argument an absolute path, then visits
 * the folder alone or walks the tree below it, and each visit writes a preset or, in a dry run,
 * only lists it. Every visit adds to counters shared by the whole run, and the closing summary and
 * exit status come from them. A folder that fails is reported and counted, and the run goes on
 * with the next.
 */
#include "BatchCommand.h"

#include "preset/PresetFileWriter.h"
#include "preset/PresetGeneration.h"
#include "preset/PresetTemplate.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <dirent.h>
#include <sys/stat.h>
#endif

static constexpr const char* programName = "sorvane-batch";

// Option names, the default note and the exit statuses are spelled out by hand here, so a change
// to the parser or to the status values needs the same change in this text.
static const char* const helpText =
    "Usage: sorvane-batch [OPTION]... FOLDER...\n"
    "Write a Decent Sampler preset into each FOLDER, made from the WAV and AIFF files directly\n"
    "inside it: one key per sample, in name order, from the start note upwards. The preset is\n"
    "FOLDER/<folder name>.dspreset, the same file the Sorvane window writes; an earlier one is\n"
    "replaced.\n"
    "\n"
    "      --start-note=N  put the first sample on MIDI note N, 0 to 127 (default 60)\n"
    "      --recursive     also write a preset into every folder below each FOLDER that\n"
    "                        holds samples; symbolic links to folders are not followed\n"
    "      --dry-run       print each preset's path and entries, and write nothing\n"
    "      --quiet         print nothing but problems\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Exit status is 0 if every folder got its preset, 1 if a folder had no samples or its\n"
    "preset could not be written, and 2 if the command line was wrong.\n";

static juce::String getVersionText()
{
    return juce::String (programName) + " (Sorvane) " + SORVANE_APP_VERSION + "\n"
           + juce::String (juce::CharPointer_UTF8 ("Copyright \xc2\xa9 2026 the developers of Brimwell.\n"))
           + "License GPL-3.0: GNU GPL version 3 <https://gnu.org/licenses/gpl.html>.\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n";
}

//==============================================================================
static bool parseStartNote (const std::string& text, int& note)
{
    // At most three digits get through, so std::stoi below can neither throw nor overflow. Signs,
    // spaces and an empty text are refused, while leading zeros pass: "007" gives 7.
    if (text.empty() || text.size() > 3 || ! std::all_of (text.begin(), text.end(), [] (char c)
                                                          { return c >= '0' && c <= '9'; }))
        return false;

    // The note is stored before its range is checked: "128" leaves 128 in it and returns false, so
    // a caller must not use the note after a refusal.
    note = std::stoi (text);
    return note <= 127;
}

// Reads the arguments from left to right, with options and folders in any order. The first error,
// or the first help or version option, ends the parsing; a start note given twice keeps the later
// value.
BatchCommandLine parseBatchCommandLine (const std::vector<std::string>& arguments)
{
    BatchCommandLine commandLine;
    auto& options = commandLine.options;

    // Returns a copy of the command line as gathered so far, so after a usage error only the
    // action and the error text are meant to be read.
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

        // Everything after "--" is a folder, even a name that starts with a dash. The + 1 leaves
        // out the "--" itself; when it comes last, the range is empty and nothing is added.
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

        // There are no one-letter options, so a single dash followed by anything is an error. The
        // message shows just the first byte after the dash: "-rq" is reported as 'r'.
        if (argument[1] != '-')
            return usageError ("invalid option -- '" + juce::String::fromUTF8 (argument.data() + 1, 1) + "'");

        // For "--start-note=60" the equals sign is at 12, so the name is the 10 characters from
        // index 2, "start-note", and messages show "--start-note". With no equals sign, npos is
        // larger than any size, so std::min below picks the whole argument.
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

            // An abbreviation is a leading part of an option's name, so "--rec" means recursive.
            // The six names start with different letters, so only an empty name, as in "--=5",
            // fits more than one and is called ambiguous.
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

            // The value follows the equals sign or is the next argument, whatever that looks like:
            // "--start-note --quiet" tries "--quiet" as the note and fails. Moving i on keeps the
            // value from being read again as a folder.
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

        // Only options without a value get this far, as the start note has already continued the
        // loop.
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
            // Returning here skips the check for a missing folder, so "--help" works alone. A
            // mistake earlier on the line has already been returned as an error.
            return commandLine;
        }
    }

    if (options.folders.empty())
        return usageError ("missing folder operand");

    return commandLine;
}

// Gives the absolute path of a folder argument. Failure is told only by a non-empty error, which
// success leaves untouched, so the caller must pass in an empty string. A path without dot parts
// is not checked for existence here.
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
    // Dropping empty parts removes doubled and trailing slashes, so each index counts a real name.
    // "/a/link/../b" becomes a, link, .., b, with the last dot part at index 2.
    parts.addTokens (path, "/", {});
    parts.removeEmptyStrings();

    int lastDotPart = -1;

    for (int i = 0; i < parts.size(); ++i)
        if (parts[i] == "." || parts[i] == "..")
            lastDotPart = i;

    if (lastDotPart < 0)
        return juce::File (path);

    // The empty part in front makes the joined text start with a slash and moves each index up by
    // one. In the example, lastDotPart + 2 is 4, so the prefix is the first four parts,
    // "/a/link/..", and the rest starts at index 4 with b.
    parts.insert (0, {});
    const auto prefix = parts.joinIntoString ("/", 0, lastDotPart + 2);

    // realpath follows links and needs the prefix to exist. Given a null buffer it allocates the
    // result itself, which must be released with free once it has been copied.
    if (auto* resolved = realpath (prefix.toRawUTF8(), nullptr))
    {
        auto physical = juce::String::fromUTF8 (resolved);
        std::free (resolved);

        // Trimming matters when the prefix resolves to the root: "/" becomes empty before "/b" is
        // added, which gives "/b" and not "//b".
        for (int i = lastDotPart + 2; i < parts.size(); ++i)
            physical = physical.trimCharactersAtEnd ("/") + "/" + parts[i];

        return juce::File (physical.isEmpty() ? juce::String ("/") : physical);
    }

    // This reads the errno that realpath set, so no other call may come between the two.
    error = std::generic_category().message (errno);
    return {};
#endif
}

//==============================================================================
namespace
{
    // In a dry run, written counts the presets that would be written.
    struct Tally
    {
        int written = 0, withoutSamples = 0, failed = 0;
    };

    juce::String plural (int count, const char* singular, const char* pluralForm)
    {
        return juce::String (count) + " " + (count == 1 ? singular : pluralForm);
    }

    /** A folder to visit, or a name below one that cannot become a folder path. */
    struct FolderToVisit
    {
        // A non-empty unusableName marks the second case; folder is then an empty File and must
        // not be visited.
        juce::File folder;
        juce::String unusableName;
    };

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // The folders directly inside a folder, in code-point order, without symbolic links. Names
    // that are not valid UTF-8 cannot be turned into a path here, so they are handed back as such.
    std::vector<FolderToVisit> listSubFolders (const juce::File& folder)
    {
        // Names stay raw bytes until they are sorted and checked. Comparing UTF-8 byte by byte
        // gives code-point order.
        std::vector<std::string> names;
        std::vector<FolderToVisit> found;
        const auto folderPath = folder.getFullPathName().toStdString();

        auto* dir = opendir (folderPath.c_str());

        // A folder that cannot be opened counts as having none below it, and no message is given
        // here.
        if (dir == nullptr)
            return found;

        while (auto* entry = readdir (dir))
        {
            const std::string name (entry->d_name);

            // Without this the walk would visit the same folder and its parent again without end.
            if (name == "." || name == "..")
                continue;

            bool isFolder = entry->d_type == DT_DIR;

            // Some file systems do not tell the type of an entry. lstat is used rather than stat
            // because stat would follow a link and let a linked folder in.
            if (entry->d_type == DT_UNKNOWN)
            {
                struct stat info;
                isFolder = lstat ((folderPath + "/" + name).c_str(), &info) == 0 && S_ISDIR (info.st_mode);
            }

            if (isFolder)
                names.push_back (name);
        }

        closedir (dir);
        std::sort (names.begin(), names.end());

        for (auto& name : names)
        {
            const auto text = juce::String::fromUTF8 (name.data(), (int) name.size());

            // The check is made on the original bytes, as the converted text may no longer match
            // the name on disk. For an invalid name that text serves only the message.
            if (juce::CharPointer_UTF8::isValidString (name.data(), (int) name.size()))
                found.push_back ({ folder.getChildFile (text), {} });
            else
                found.push_back ({ {}, folder.getFullPathName() + "/" + text });
        }

        return found;
    }
#else
    // The same list through the framework's own iterator, with links left out and the same order.
    // Names arrive here already as framework strings, so unusableName stays empty.
    std::vector<FolderToVisit> listSubFolders (const juce::File& folder)
    {
        std::vector<std::string> names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
            if (! entry.getFile().isSymbolicLink())
                names.push_back (entry.getFile().getFileName().toStdString());

        std::sort (names.begin(), names.end());

        std::vector<FolderToVisit> found;

        for (auto& name : names)
            found.push_back ({ folder.getChildFile (juce::String::fromUTF8 (name.data(), (int) name.size())), {} });

        return found;
    }
#endif

    // Good for one run, as the counters are never reset. It keeps references to the options and
    // both streams, which must outlive it.
    class BatchRun
    {
    public:
        BatchRun (const BatchOptions& o, std::ostream& output, std::ostream& errors)
            : options (o), out (output), err (errors)
        {
        }

        int run()
        {
            for (auto& argument : options.folders)
            {
                if (! juce::CharPointer_UTF8::isValidString (argument.data(), (int) argument.size()))
                {
                    problem (juce::String::fromUTF8 (argument.data(), (int) argument.size()), "the name is not valid UTF-8");
                    ++tally.failed;
                    continue;
                }

                const auto text = juce::String::fromUTF8 (argument.data(), (int) argument.size());
                juce::String error;
                const auto folder = resolveFolderArgument (text, error);

                if (error.isNotEmpty())
                {
                    ++numFoldersSeen;
                    ++tally.failed;
                    problem (text, error);
                    continue;
                }

                if (options.recursive)
                    visitTree (folder);
                else
                    visit (folder);
            }

            // A run that saw just one folder prints no summary, since that folder's own line
            // already says everything.
            if (numFoldersSeen > 1 && ! options.quiet)
                out << (plural (tally.written, "preset", "presets") + (options.dryRun ? " to write, " : " written, ")
                        + plural (tally.withoutSamples, "folder", "folders") + " without samples, "
                        + plural (tally.failed, "failure", "failures") + "\n")
                           .toStdString();

            // In a recursive run, folders without samples are ordinary and only a whole tree
            // without any counts against the status. Three folders of which one has samples
            // succeed as one tree, but fail when each is named without --recursive.
            const bool anyWithoutSamples = tally.withoutSamples > 0 && ! options.recursive;
            return tally.failed > 0 || anyWithoutSamples || emptyTrees > 0 ? batchSomeFolderFailed : batchSucceeded;
        }

    private:
        // Problems are printed even with --quiet.
        void problem (const juce::String& folder, const juce::String& reason)
        {
            err << (juce::String (programName) + ": " + folder + ": " + reason + "\n").toStdString();
        }

        // Every folder at any depth gets its own preset if it holds samples itself. Symbolic links
        // below the top are left alone, so the walk ends even where links make loops.
        void visitTree (const juce::File& top)
        {
            // The counters run on across all folder arguments, so their values before this tree
            // are kept to tell what this tree added.
            const auto writtenBefore = tally.written, failedBefore = tally.failed;
            std::vector<FolderToVisit> toVisit { { top, {} } };

            while (! toVisit.empty())
            {
                // Copied, because pop_back destroys the element.
                const auto next = toVisit.back();
                toVisit.pop_back();

                if (next.unusableName.isNotEmpty())
                {
                    ++numFoldersSeen;
                    ++tally.failed;
                    problem (next.unusableName, "the name is not valid UTF-8, so the folder was skipped");
                    continue;
                }

                visit (next.folder);

                // Pushed in reverse so that they are visited in order.
                auto below = listSubFolders (next.folder);
                // The last element is taken first, so a folder's own subfolders come before its
                // next sibling: with b and c in a, and d in b, the order is a, b, d, c.
                toVisit.insert (toVisit.end(), below.rbegin(), below.rend());
            }

            // A tree with a failure is not also called empty, as that failure has been reported
            // and already decides the exit status.
            if (tally.written == writtenBefore && tally.failed == failedBefore)
            {
                ++emptyTrees;
                problem (top.getFullPathName(), "no WAV or AIFF files in it or in any folder below it");
            }
        }

        void visit (const juce::File& folder)
        {
            ++numFoldersSeen;

            if (options.dryRun)
                plan (folder);
            else
                write (folder);
        }

        // Handles two cases: a read error is a failure and is always reported, while an empty one
        // means that the folder was read and held no samples.
        void noSamples (const juce::File& folder, const juce::String& readError)
        {
            if (readError.isNotEmpty())
            {
                ++tally.failed;
                problem (folder.getFullPathName(), readError);
                return;
            }

            ++tally.withoutSamples;

            // In a recursive run visitTree reports once for the whole tree instead.
            if (! options.recursive)
                problem (folder.getFullPathName(), "no WAV or AIFF files");
        }

        void report (const juce::File& presetFile, int numEntries)
        {
            if (! options.quiet)
                out << (presetFile.getFullPathName() + ": " + plural (numEntries, "sample", "samples") + "\n").toStdString();
        }

        void write (const juce::File& folder)
        {
            const auto result = createPresetFile (folder, options.startNote, presetTemplateText);

            switch (result.outcome)
            {
                case GenerationResult::Outcome::noAudioFiles:
                    // The failure reason is passed on as the read error, so a folder that could
                    // not be read is counted as failed and not as one without samples.
                    noSamples (folder, result.failureReason);
                    break;

                case GenerationResult::Outcome::written:
                    ++tally.written;
                    report (result.presetFile, result.numEntries);
                    break;

                case GenerationResult::Outcome::writeFailed:
                    ++tally.failed;
                    problem (folder.getFullPathName(), "cannot write " + result.presetFile.getFullPathName() + ": " + result.failureReason);
                    break;
            }
        }

        // The dry-run counterpart of write: it uses the same counters and report line, so the
        // summary and exit status are reached in the same way.
        void plan (const juce::File& folder)
        {
            const auto presetPlan = planPreset (folder, options.startNote);

            if (! presetPlan.foundSamples)
            {
                noSamples (folder, presetPlan.readError);
                return;
            }

            ++tally.written;
            report (presetPlan.presetFile, (int) presetPlan.entries.size());

            if (! options.quiet)
                for (auto& entry : presetPlan.entries)
                    out << ("  " + juce::String (entry.note) + " " + entry.fileName + "\n").toStdString();
        }

        const BatchOptions& options;
        std::ostream& out;
        std::ostream& err;
        Tally tally;
        // emptyTrees is kept out of the summary's failures but still makes the exit status a
        // failure.
        int numFoldersSeen = 0, emptyTrees = 0;
    };
} // namespace

// Returns the exit status of the program. A usage error goes to err, while requested help and
// version text go to out and count as success.
int runBatch (const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const auto commandLine = parseBatchCommandLine (arguments);

    switch (commandLine.action)
    {
        case BatchCommandLine::Action::usageError:
            err << programName << ": " << commandLine.error.toStdString() << "\n"
                << "Try '" << programName << " --help' for more information.\n";
            return batchUsageError;

        case BatchCommandLine::Action::showHelp:
            out << helpText;
            break;

        case BatchCommandLine::Action::showVersion:
            out << getVersionText().toStdString();
            break;

        case BatchCommandLine::Action::run:
            // The temporary run object refers to commandLine, which lives until this function
            // returns.
            return BatchRun (commandLine.options, out, err).run();
    }

    return batchSucceeded;
}
