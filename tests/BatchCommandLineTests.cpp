#include "batch/BatchCommand.h"

#include <gtest/gtest.h>

#include <sstream>

using Action = BatchCommandLine::Action;

TEST (BatchCommandLine, ReadsOptionsTheGnuWay)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int startNote;
        bool recursive, dryRun, quiet;
        std::vector<std::string> folders;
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
        { { "--map=names", "--no-pitch", "A" }, MapMode::names, MiddleC::c4, true, true, false },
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
        { { "--start-note=99999999999", "A" }, "invalid start note '99999999999': expected a whole number from 0 to 127" },
        { { "A", "--start-note" }, "option '--start-note' requires an argument" },
        { { "--recursive=yes", "A" }, "option '--recursive' doesn't allow an argument" },
        { { "--bogus", "A" }, "unrecognized option '--bogus'" },
        { { "--=x", "A" }, "option '--' is ambiguous" },
        { { "-x", "A" }, "invalid option -- 'x'" },
        { { "--m=names", "A" }, "option '--m' is ambiguous" },
        { { "--map=notes", "A" }, "invalid map mode 'notes': expected order, names, files, auto or pitch" },
        { { "A", "--map" }, "option '--map' requires an argument" },
        { { "--middle-c=C6", "--map=names", "A" }, "invalid middle C 'C6': expected C3, C4 or C5" },
        { { "--start-note=40", "--map=names", "A" }, "option '--start-note' goes only with --map=order" },
        { { "--map=auto", "A", "--start=40" }, "option '--start-note' goes only with --map=order" },
        { { "--no-spread", "A" }, "option '--no-spread' needs --map=names, files, auto or pitch" },
        { { "--middle-c=C3", "--map=order", "A" }, "option '--middle-c' needs --map=names, files, auto or pitch" },
        { { "--no-loops", "A" }, "option '--no-loops' needs --map=names, files, auto or pitch" },
        { { "--map=names", "--no", "A" }, "option '--no' is ambiguous" },
        { { "--library=Piano.zip", "A" }, "invalid library 'Piano.zip': expected a file name ending in .dslibrary" },
        { { "--library=.dslibrary", "A" }, "invalid library '.dslibrary': expected a file name ending in .dslibrary" },
        { { "--library=Pi\xffno.dslibrary", "A" }, "invalid library 'Pi\\xFFno.dslibrary': expected a file name ending in .dslibrary" },
        { { "--library-name=Keys", "A" }, "option '--library-name' needs --library" },
        { { "--library=K.dslibrary", "--library-name=", "A" }, "invalid library name '': expected a name in UTF-8" },
        { { "--lib=K.dslibrary", "A" }, "option '--lib' is ambiguous" },
    };

    for (auto& c : cases)
    {
        const auto parsed = parseBatchCommandLine (c.arguments);
        EXPECT_EQ (parsed.action, Action::usageError) << c.error;
        EXPECT_EQ (parsed.error, c.error);

        std::ostringstream out, err;
        EXPECT_EQ (runBatch (c.arguments, out, err), batchUsageError);
        EXPECT_EQ (out.str(), "");
        EXPECT_EQ (err.str(), std::string ("sorvane-batch: ") + c.error + "\nTry 'sorvane-batch --help' for more information.\n");
    }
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
        { { "--help" }, batchSucceeded, "Usage: sorvane-batch [OPTION]... FOLDER...\n", "" },
        { { "--he", "--start-note=999", "missing" }, batchSucceeded, "Usage: sorvane-batch [OPTION]... FOLDER...\n", "" },
        { { "--version" }, batchSucceeded, "sorvane-batch (Sorvane) 1.0.0\n", "" },
        { { "--start-note=999", "--help" }, batchUsageError, "", "sorvane-batch: invalid start note '999': expected a whole number from 0 to 127\n" },
        { { "--", "--help" }, batchSomeFolderFailed, "", "--help: No such file or directory\n" }, // a folder named --help, which is not there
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

    std::ostringstream help, err;
    runBatch ({ "--help" }, help, err);

    for (auto* option : { "--map=MODE", "--start-note=N", "--middle-c=C4", "--no-spread", "--no-loops", "--no-pitch-check", "--recursive", "--library=FILE", "--library-name=NAME", "--dry-run", "--quiet", "--help", "--version" })
        EXPECT_NE (help.str().find (option), std::string::npos) << option;

    // One screen of a terminal of 80 by 24; the man page has the rest.
    juce::StringArray lines;
    lines.addLines (juce::String (help.str()).trimEnd());
    EXPECT_LE (lines.size(), 23) << help.str();

    for (auto& line : lines)
        EXPECT_LE (line.length(), 80) << line;
}
