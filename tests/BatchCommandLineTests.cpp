// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchRun.h"
#include "batch/CommandLine.h"
#include "batch/HelpText.h"
#include "mapwindow/MapCommandLine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

using namespace sorvane;

using Action = BatchCommandLine::Action;

TEST (BatchCommandLine, ReadsOptionsTheGnuWay)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int startNote;
        bool recursive, dryRun, quiet;
        std::vector<std::string> folders;
        bool noClobber = false, backup = false;
    };

    const Case cases[] = {
        { { "Piano" }, 60, false, false, false, { "Piano" } },
        { { "--start-note=0", "A", "B" }, 0, false, false, false, { "A", "B" } },
        { { "--start-note", "127", "A" }, 127, false, false, false, { "A" } },
        { { "A", "--recursive", "B", "--quiet" }, 60, true, false, true, { "A", "B" } },
        { { "--rec", "--dry", "--q", "--start=36", "A" }, 36, true, true, true, { "A" } },
        { { "--start-note=007", "A" }, 7, false, false, false, { "A" } },
        { { "--", "-x", "--quiet" }, 60, false, false, false, { "-x", "--quiet" } },
        { { "-", "~", " spaced " }, 60, false, false, false, { "-", "~", " spaced " } },
        { { "B", "--map=order", "A", "--start-note", "3" }, 3, false, false, false, { "B", "A" } },
        { { "--no-clobber", "A" }, 60, false, false, false, { "A" }, true, false },
        { { "A", "--no-cl", "--dry-run" }, 60, false, true, false, { "A" }, true, false },
        { { "--backup", "--map=names", "A" }, 60, false, false, false, { "A" }, false, true },
        { { "--b", "--", "--backup" }, 60, false, false, false, { "--backup" }, false, true },
    };

    for (auto& c : cases)
    {
        const auto parsed = parseBatchCommandLine (c.arguments);
        ASSERT_EQ (parsed.action, Action::run) << parsed.error;
        EXPECT_EQ (parsed.options.startNote, c.startNote);
        EXPECT_EQ (parsed.options.recursive, c.recursive);
        EXPECT_EQ (parsed.options.dryRun, c.dryRun);
        EXPECT_EQ (parsed.options.quiet, c.quiet);
        EXPECT_EQ (parsed.options.folders, c.folders);
        EXPECT_EQ (parsed.options.noClobber, c.noClobber);
        EXPECT_EQ (parsed.options.backup, c.backup);
    }
}

TEST (BatchCommandLine, ReadsTheMapOptions)
{
    struct Case
    {
        std::vector<std::string> arguments;
        MapMode map;
        MiddleC middleC;
        bool spread;
        bool loops = true;
        bool checkPitch = true;
        bool tuneByAudio = true;
        bool findLoops = false, mendLoops = false;
    };

    const Case cases[] = {
        { { "A" }, MapMode::order, MiddleC::c4, true },
        { { "--map=names", "A" }, MapMode::names, MiddleC::c4, true },
        { { "--map", "files", "--no-spread", "A" }, MapMode::files, MiddleC::c4, false },
        { { "A", "--ma=auto", "--mid", "c3", "--no-s" }, MapMode::automatic, MiddleC::c3, false },
        { { "--middle-c=C4", "--map=names", "A" }, MapMode::names, MiddleC::c4, true },
        { { "--middle-c", "c5", "--map=files", "A" }, MapMode::files, MiddleC::c5, true },
        { { "--map=auto", "--no-l", "A" }, MapMode::automatic, MiddleC::c4, true, false },
        { { "--map=pitch", "A" }, MapMode::pitch, MiddleC::c4, true },
        { { "--map=names", "--no-pitch-c", "A" }, MapMode::names, MiddleC::c4, true, true, false },
        { { "--map=names", "--no-pitch-t", "A" }, MapMode::names, MiddleC::c4, true, true, true, false },
        { { "--map=files", "--find-loops", "A" }, MapMode::files, MiddleC::c4, true, true, true, true, true },
        { { "--mend", "--map=files", "--f", "A" }, MapMode::files, MiddleC::c4, true, true, true, true, true, true },
    };

    for (auto& c : cases)
    {
        const auto parsed = parseBatchCommandLine (c.arguments);
        ASSERT_EQ (parsed.action, Action::run) << parsed.error;
        EXPECT_EQ (parsed.options.map, c.map);
        EXPECT_EQ (parsed.options.middleC, c.middleC);
        EXPECT_EQ (parsed.options.spread, c.spread);
        EXPECT_EQ (parsed.options.loops, c.loops);
        EXPECT_EQ (parsed.options.checkPitch, c.checkPitch);
        EXPECT_EQ (parsed.options.tuneByAudio, c.tuneByAudio);
        EXPECT_EQ (parsed.options.findLoops, c.findLoops);
        EXPECT_EQ (parsed.options.mendLoops, c.mendLoops);
        EXPECT_EQ (parsed.options.folders, std::vector<std::string> { "A" });
    }
}

TEST (BatchCommandLine, UsageErrorsNameWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* error;
    };

    const Case cases[] = {
        { {}, "missing folder operand" },
        { { "--quiet" }, "missing folder operand" },
        { { "--start-note=128", "A" }, "invalid start note '128': expected a whole number from 0 to 127" },
        { { "--start-note", "-1", "A" }, "invalid start note '-1': expected a whole number from 0 to 127" },
        { { "--start-note=60.5", "A" }, "invalid start note '60.5': expected a whole number from 0 to 127" },
        { { "--start-note=", "A" }, "invalid start note '': expected a whole number from 0 to 127" },
        { { "--start-note= 60", "A" }, "invalid start note ' 60': expected a whole number from 0 to 127" },
        { { "--start-note=99999999999", "A" },
          "invalid start note '99999999999': expected a whole number from 0 to 127" },
        { { "A", "--start-note" }, "option '--start-note' requires an argument" },
        { { "--recursive=yes", "A" }, "option '--recursive' doesn't allow an argument" },
        { { "--bogus", "A" }, "unrecognized option '--bogus'" },
        { { "--=x", "A" }, "option '--' is ambiguous" },
        { { "-x", "A" }, "invalid option -- 'x'" },
        { { "--m=names", "A" }, "option '--m' is ambiguous" },
        { { "--map=notes", "A" }, "invalid map mode 'notes': expected order, names, files, auto, pitch or drums" },
        { { "A", "--map" }, "option '--map' requires an argument" },
        { { "--middle-c=C6", "--map=names", "A" }, "invalid middle C 'C6': expected C3, C4, C5 or auto" },
        { { "--start-note=40", "--map=names", "A" }, "option '--start-note' goes only with --map=order" },
        { { "--map=auto", "A", "--start=40" }, "option '--start-note' goes only with --map=order" },
        { { "--no-spread", "A" }, "option '--no-spread' needs --map=names, files, auto, pitch or drums" },
        { { "--middle-c=C3", "--map=order", "A" },
          "option '--middle-c' needs --map=names, files, auto, pitch or drums" },
        { { "--no-loops", "A" }, "option '--no-loops' needs --map=names, files, auto, pitch or drums" },
        { { "--find-loops", "A" }, "option '--find-loops' needs --map=names, files, auto, pitch or drums" },
        { { "--no-pitch-tuning", "A" }, "option '--no-pitch-tuning' needs --map=names, files, auto, pitch or drums" },
        { { "--layers=soft", "--map=drums", "A" }, "invalid layers 'soft': expected names or loudness" },
        { { "--no-choke", "A" }, "option '--no-choke' needs --map=names, files, auto, pitch or drums" },
        { { "--leave-out-problems", "A" },
          "option '--leave-out-problems' needs --map=names, files, auto, pitch or drums" },
        { { "--no-pitch", "--map=names", "A" }, "option '--no-pitch' is ambiguous" },
        { { "--map=names", "--no", "A" }, "option '--no' is ambiguous" },
        { { "--library=Piano.zip", "A" }, "invalid library 'Piano.zip': expected a file name ending in .dslibrary" },
        { { "--library=.dslibrary", "A" }, "invalid library '.dslibrary': expected a file name ending in .dslibrary" },
        { { "--library=Pi\xffno.dslibrary", "A" },
          "invalid library 'Pi\\xFFno.dslibrary': expected a file name ending in .dslibrary" },
        { { "--library-name=Keys", "A" }, "option '--library-name' needs --library" },
        { { "--library=K.dslibrary", "--library-name=", "A" }, "invalid library name '': expected a name in UTF-8" },
        { { "--lib=K.dslibrary", "A" }, "option '--lib' is ambiguous" },
        { { "--no-clobber", "A", "--backup" }, "options --backup and --no-clobber are mutually exclusive" },
        { { "--backup=yes", "A" }, "option '--backup' doesn't allow an argument" },
    };

    for (auto& c : cases)
    {
        const auto parsed = parseBatchCommandLine (c.arguments);
        EXPECT_EQ (parsed.action, Action::usageError) << c.error;
        EXPECT_EQ (parsed.error, c.error);

        std::ostringstream out, err;
        EXPECT_EQ (runBatch (c.arguments, out, err), batchUsageError);
        EXPECT_EQ (out.str(), "");
        EXPECT_EQ (err.str(),
                   std::string ("sorvane-batch: ") + c.error + "\nTry 'sorvane-batch --help' for more information.\n");
    }
}

TEST (MapCommandLine, TakesTheMappingOptionsAndFoldersOnly)
{
    struct Case
    {
        std::vector<std::string> arguments;
        juce::String error; // empty for a run
        MapMode mode = MapMode::automatic;
        MiddleC middleC = MiddleC::c4;
        bool spread = true, loops = true, checkPitch = true, recursive = false;
        std::vector<std::string> folders {};
    };

    const Case cases[] = {
        { {}, "" },
        { { "Flute", "Oboe" }, "", MapMode::automatic, MiddleC::c4, true, true, true, false, { "Flute", "Oboe" } },
        { { "--map=files", "--middle-c", "C5", "--no-spread", "--no-loops", "--no-pitch-c", "--rec", "Kit" },
          "",
          MapMode::files,
          MiddleC::c5,
          false,
          false,
          false,
          true,
          { "Kit" } },
        { { "--map=pitch", "--", "--map=names" },
          "",
          MapMode::pitch,
          MiddleC::c4,
          true,
          true,
          true,
          false,
          { "--map=names" } },
        { { "--map=order", "A" }, "invalid map mode 'order': expected names, files, auto, pitch or drums" },
        { { "--start-note=3", "A" }, "unrecognized option '--start-note'" },
        { { "--dry-run" }, "unrecognized option '--dry-run'" },
        { { "--library=a.dslibrary" }, "unrecognized option '--library'" },
        { { "--middle-c=C6" }, "invalid middle C 'C6': expected C3, C4, C5" },
        { { "--middle-c=auto" }, "invalid middle C 'auto': expected C3, C4, C5" },
        { { "--no" }, "option '--no' is ambiguous" },
    };

    for (auto& c : cases)
    {
        const auto parsed = parseMapCommandLine (c.arguments);
        const auto what = c.arguments.empty() ? std::string ("(none)") : c.arguments.front();

        if (c.error.isNotEmpty())
        {
            EXPECT_EQ (parsed.action, Action::usageError) << what;
            EXPECT_EQ (parsed.error, c.error) << what;
            continue;
        }

        ASSERT_EQ (parsed.action, Action::run) << what << ": " << parsed.error;
        const auto& o = parsed.options;
        EXPECT_EQ (o.map, c.mode) << what;
        EXPECT_EQ (o.middleC, c.middleC) << what;
        EXPECT_EQ (std::vector<bool> ({ o.spread, o.loops, o.checkPitch, o.recursive }),
                   std::vector<bool> ({ c.spread, c.loops, c.checkPitch, c.recursive }))
            << what;
        EXPECT_EQ (o.folders, c.folders) << what;
    }

    EXPECT_EQ (parseMapCommandLine ({ "--help" }).action, Action::showHelp);
    EXPECT_EQ (parseMapCommandLine ({ "--vers" }).action, Action::showVersion);
}

TEST (BatchCommandLine, HelpAndVersionGoToStandardOutputAndActAtOnce)
{
    // What each row expects on both outputs: the start of standard output, or nothing at all
    // where it is empty, and a part of standard error, or nothing at all.
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        const char* outputStart;
        const char* errorPart;
    };

    const Case cases[] = {
        { { "--help" }, batchSucceeded, batchHelpText, "" },
        { { "--he", "--start-note=999", "missing" }, batchSucceeded, batchHelpText, "" },
        { { "--version" }, batchSucceeded, "sorvane-batch (Sorvane) 1.0.0\n", "" },
        { { "--start-note=999", "--help" },
          batchUsageError,
          "",
          "sorvane-batch: invalid start note '999': expected a whole number from 0 to 127\n" },
        { { "--", "--help" },
          batchSomeFolderFailed,
          "",
          "--help: No such file or directory\n" }, // a folder named --help, which is not there
        { { "--import", "--preset=0:128", "a.sf2" },
          batchUsageError,
          "",
          "sorvane-batch: invalid preset '0:128': expected BANK:PROGRAM, each a whole number from 0 to 127\n" },
        { { "--preset=0:1", "Piano" }, batchUsageError, "", "sorvane-batch: option '--preset' needs --import\n" },
    };

    for (auto& c : cases)
    {
        std::ostringstream out, err;
        const auto shown = c.arguments[0] + " ...";
        EXPECT_EQ (runBatch (c.arguments, out, err), c.status) << shown;

        if (*c.outputStart == 0)
            EXPECT_EQ (out.str(), "") << shown;
        else
            EXPECT_EQ (out.str().rfind (c.outputStart, 0), 0u) << shown << ": " << out.str();

        if (*c.errorPart == 0)
            EXPECT_EQ (err.str(), "") << shown;
        else
            EXPECT_NE (err.str().find (c.errorPart), std::string::npos) << shown << ": " << err.str();
    }

    // The help is the whole of standard output, and fits one screen of a terminal of 80 by 24;
    // the man page has the rest.
    std::ostringstream help, err;
    runBatch ({ "--help" }, help, err);
    EXPECT_EQ (help.str(), batchHelpText);

    juce::StringArray lines;
    lines.addLines (juce::String (batchHelpText).trimEnd());
    EXPECT_LE (lines.size(), 23) << batchHelpText;

    for (auto& line : lines)
        EXPECT_LE (line.length(), 80) << line;
}

namespace
{
    /** Every long option the parser accepts, found by asking it alone: each prefix is tried, and
        the parser's messages say whether none, one (and which) or several options begin with
        it. Maps each option's name to whether it takes a value.
    */
    std::map<std::string, bool> findAcceptedOptions()
    {
        std::map<std::string, bool> accepted;
        const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789-";

        const auto nameIn = [] (const juce::String& error, const char* ending)
        {
            return error.startsWith ("option '--") && error.endsWith (ending)
                       ? error.fromFirstOccurrenceOf ("'--", false, false)
                             .upToFirstOccurrenceOf ("'", false, false)
                             .toStdString()
                       : std::string();
        };

        std::vector<std::string> prefixes;

        for (auto c : alphabet)
            prefixes.push_back (std::string (1, c));

        while (! prefixes.empty())
        {
            const auto prefix = prefixes.back();
            prefixes.pop_back();

            // An option without a value refuses one and says its name; one with a value, left
            // without it at the end, says its name too.
            const auto withValue = parseBatchCommandLine ({ "--" + prefix + "=x", "A" }).error;

            if (withValue == "unrecognized option '--" + juce::String (prefix) + "'")
                continue;

            // Several options begin with an ambiguous prefix; one does with any other.
            std::string name;

            if (withValue != "option '--" + juce::String (prefix) + "' is ambiguous")
            {
                if (name = nameIn (withValue, "' doesn't allow an argument"); ! name.empty())
                    accepted[name] = false;
                else if (name = nameIn (parseBatchCommandLine ({ "A", "--" + prefix }).error, "' requires an argument");
                         ! name.empty())
                    accepted[name] = true;
                else
                    ADD_FAILURE() << "--" << prefix << " is neither unknown, ambiguous nor one option: " << withValue;

                if (name.empty())
                    continue;
            }

            // Longer options may begin with an option's whole name (--library, --library-name).
            if (name.empty() || name == prefix)
                for (auto c : alphabet)
                    prefixes.push_back (prefix + c);
        }

        return accepted;
    }

    /** Where an option is shown as "--name", or as "--name=VALUE" when it takes a value: the
        position in the text, or npos.
    */
    size_t findOptionShown (const std::string& text, const std::string& name, bool takesValue)
    {
        const auto shown = "--" + name;

        for (auto at = text.find (shown); at != std::string::npos; at = text.find (shown, at + 1))
        {
            const auto next = at + shown.size() < text.size() ? text[at + shown.size()] : ' ';
            const auto isNamePart = (next >= 'a' && next <= 'z') || (next >= '0' && next <= '9') || next == '-';

            if (takesValue ? next == '=' && at + shown.size() + 1 < text.size()
                                 && std::isupper ((unsigned char) text[at + shown.size() + 1])
                           : ! isNamePart && next != '=')
                return at;
        }

        return std::string::npos;
    }

    /** The heading of each option in the man page's OPTIONS section, as plain text. */
    std::map<std::string, std::string> readManPageOptions (const juce::File& manPage)
    {
        juce::StringArray lines;
        lines.addLines (manPage.loadFileAsString());
        std::map<std::string, std::string> headings;
        bool inOptions = false;

        for (int i = 0; i < lines.size(); ++i)
        {
            if (lines[i].startsWith (".SH"))
                inOptions = lines[i] == ".SH OPTIONS";
            else if (inOptions && lines[i] == ".TP" && i + 1 < lines.size())
            {
                const auto heading = lines[i + 1]
                                         .replace ("\\-", "-")
                                         .replace ("\\fB", "")
                                         .replace ("\\fI", "")
                                         .replace ("\\fR", "")
                                         .fromFirstOccurrenceOf ("--", true, false)
                                         .toStdString();
                headings[juce::String (heading).substring (2).upToFirstOccurrenceOf ("=", false, false).toStdString()] =
                    heading;
            }
        }

        return headings;
    }

    template <typename Value>
    std::vector<std::string> namesOf (const std::map<std::string, Value>& options)
    {
        std::vector<std::string> names;

        for (auto& [name, value] : options)
            names.push_back (name);

        return names;
    }
} // namespace

// Every option the parser takes is in the help and in the man page, shown the same way in both
// and with a value exactly where it takes one, and neither shows an option the parser refuses.
TEST (BatchCommandLine, HelpAndManPageShowEveryOptionTheParserTakes)
{
    const auto accepted = findAcceptedOptions();
    ASSERT_TRUE (accepted.count ("help") == 1 && accepted.count ("map") == 1)
        << "the parser's messages no longer say which option they mean";
    ASSERT_TRUE (accepted.at ("map") && ! accepted.at ("help"));

#if JUCE_WINDOWS
    // The source tree's path means nothing to a Windows program, so the build copies the man
    // page beside the test program.
    const auto manPageFile =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("sorvane-batch.1");
#else
    const auto manPageFile = juce::File (SORVANE_BATCH_MAN_PAGE);
#endif
    const std::string help (batchHelpText);
    const auto manPage = readManPageOptions (manPageFile);
    ASSERT_FALSE (manPage.empty()) << "no OPTIONS in " << manPageFile.getFullPathName();
    EXPECT_EQ (namesOf (manPage), namesOf (accepted)) << "the man page's options against the parser's";

    for (auto& [name, takesValue] : accepted)
    {
        const auto at = findOptionShown (help, name, takesValue);
        ASSERT_NE (at, std::string::npos) << "--" << name << (takesValue ? "=VALUE" : "") << " is not in the help";
        const auto shown = help.substr (at, help.find_first_of (" ,;\n", at) - at);

        if (manPage.count (name) == 1)
        {
            EXPECT_EQ (manPage.at (name).rfind (shown, 0), 0u)
                << "the help shows " << shown << ", the man page " << manPage.at (name);
        }
    }

    // Each "--word" in the help is an option the parser takes ("--" alone ends the options).
    for (auto at = help.find ("--"); at != std::string::npos; at = help.find ("--", at + 2))
    {
        const auto name =
            help.substr (at + 2, help.find_first_not_of ("abcdefghijklmnopqrstuvwxyz0123456789-", at + 2) - at - 2);
        EXPECT_TRUE (name.empty() || accepted.count (name) == 1)
            << "the help shows --" << name << ", which the parser refuses";
    }
}
