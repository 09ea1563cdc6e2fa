// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHelpers.h"

#include "dialog/FolderOpener.h"

#include <gtest/gtest.h>

using namespace sorvane;

// The Linux opener: xdg-open started through a launcher. On Windows the framework opens the
// folder, which the end-to-end test checks.
#if JUCE_LINUX

#include <cerrno>
#include <sys/wait.h>

TEST (FolderOpener, HostileFolderNamesReachTheOpenerAsOneExactArgument)
{
    ScopedTempFolder temp;
    const auto marker = temp.get().getChildFile ("payload-ran");
    const auto touch = "touch " + marker.getFullPathName();

    const juce::String names[] = {
        "$(" + touch + ")",
        "`" + touch + "`",
        "quote\" ; " + touch + " ; \"",
        " leading space",
        "trailing space ",
        "line\nfeed; " + touch,
        "it's -- a 'folder' & more; " + touch,
        juce::String (juce::CharPointer_UTF8 ("Fl\xc3\xbcgel \xf0\x9f\x8e\xb9")),
    };

    for (auto& name : names)
    {
        ScopedStubbedOpener opener;
        const auto folder = temp.makeFolder (name);
        ASSERT_TRUE (folder.isDirectory()) << name;

        EXPECT_TRUE (openFolderInFileManager (folder)) << name;

        bool ok = false;
        const auto arguments = opener.waitForArguments (ok);
        EXPECT_TRUE (ok) << name;
        EXPECT_EQ (arguments, std::vector<std::string> { folder.getFullPathName().toStdString() }) << name;
    }

    EXPECT_FALSE (marker.exists());
}

TEST (FolderOpener, LeavesNoChildProcessBehind)
{
    ScopedTempFolder temp;
    ScopedStubbedOpener opener;

    ASSERT_TRUE (openFolderInFileManager (temp.get()));

    bool ok = false;
    opener.waitForArguments (ok);
    ASSERT_TRUE (ok);

    // The launcher was waited for and the opener belongs to another session, so nothing is ours.
    errno = 0;
    EXPECT_EQ (::waitpid (-1, nullptr, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);
}

#endif
