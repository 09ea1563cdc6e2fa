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
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        const char* outputStart;
    };

    const Case cases[] = {
        { { "--help" }, batchSucceeded, "Usage: sorvane-batch [OPTION]... FOLDER...\n" },
        { { "--he", "--start-note=999", "missing" }, batchSucceeded, "Usage: sorvane-batch [OPTION]... FOLDER...\n" },
        { { "--version" }, batchSucceeded, "sorvane-batch (Sorvane) 1.0.0\n" },
        { { "--start-note=999", "--help" }, batchUsageError, "" },
        { { "--", "--help" }, batchSomeFolderFailed, "" }, // a folder named --help, which is not there
    };

    for (auto& c : cases)
    {
        std::ostringstream out, err;
        EXPECT_EQ (runBatch (c.arguments, out, err), c.status) << c.arguments[0];
        EXPECT_EQ (out.str().rfind (c.outputStart, 0), 0u) << out.str();
        EXPECT_EQ (err.str().empty(), c.status == batchSucceeded) << err.str();
    }

    std::ostringstream help, err;
    runBatch ({ "--help" }, help, err);

    for (auto* option : { "--start-note=N", "--recursive", "--dry-run", "--quiet", "--help", "--version" })
        EXPECT_NE (help.str().find (option), std::string::npos) << option;
}
