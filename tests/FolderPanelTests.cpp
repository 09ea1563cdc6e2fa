// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHelpers.h"

#include "desktop/FolderPanel.h"
#include "desktop/native/ProgramLookup_linux.h"

#include <gtest/gtest.h>

using namespace sorvane;

// The Linux desktop's folder panels (zenity, kdialog) and the PATH lookup that finds them; on
// Windows the framework shows the system's own folder panel.
#if JUCE_LINUX || JUCE_BSD

#include <sys/stat.h>

// Checks what stands between the wish for a folder panel and the chosen folder, with plain values
// and no panel started. The flags for installed programs and the desktop pick a panel, the panel
// gives a command line, and the bytes it would print become a folder or nothing. The last test
// covers the lookup that finds such programs, using real files. It changes PATH and the current
// folder, which belong to the whole process, so both are put back before it ends.
TEST (FolderPanel, PicksThePanelTheFrameworkWould)
{
    struct Case
    {
        bool zenity, kdialog, kde;
        FolderPanel expected;
    };

    // kdialog is picked when it is the only one there, or when both are there under KDE. KDE alone
    // does not rule zenity out: { true, false, true } still gives zenity. With neither program the
    // answer is none, whatever the desktop.
    const Case cases[] = {
        { true, false, false, FolderPanel::zenity }, { true, true, false, FolderPanel::zenity },
        { true, true, true, FolderPanel::kdialog },  { false, true, false, FolderPanel::kdialog },
        { true, false, true, FolderPanel::zenity },  { false, false, true, FolderPanel::none },
        { false, false, false, FolderPanel::none },
    };

    for (auto& c : cases)
        EXPECT_EQ (pickFolderPanel (c.zenity, c.kdialog, c.kde), c.expected) << c.zenity << c.kdialog << c.kde;
}

TEST (FolderPanel, CommandOpensAtTheStartFolderForOneFolder)
{
    // A space at both ends of the name and quotes inside it: each array element is one argument,
    // so the name must arrive without trimming, quoting or escaping.
    const juce::File start ("/tmp/ pad \"x\" ");

    // zenity gets the start folder with a slash added at its end, and a window number other than 0
    // as --attach.
    EXPECT_EQ (makeFolderPanelCommand (FolderPanel::zenity, "Open Folder", start, 4194323),
               juce::StringArray ({ "zenity",
                                    "--file-selection",
                                    "--directory",
                                    "--modal",
                                    "--title=Open Folder",
                                    "--attach=4194323",
                                    "--filename=/tmp/ pad \"x\" /" }));
    // Window number 0 means no parent window, so --attach is left out altogether instead of being
    // passed as 0.
    EXPECT_EQ (
        makeFolderPanelCommand (FolderPanel::zenity, "Open Folder", juce::File ("/home/me"), 0),
        juce::StringArray (
            { "zenity", "--file-selection", "--directory", "--modal", "--title=Open Folder", "--filename=/home/me/" }));

    // kdialog takes the window number as an argument of its own, and the start folder without an
    // added slash, straight after --getexistingdirectory.
    EXPECT_EQ (
        makeFolderPanelCommand (FolderPanel::kdialog, "Open Folder", start, 4194323),
        juce::StringArray (
            { "kdialog", "--title=Open Folder", "--attach", "4194323", "--getexistingdirectory", "/tmp/ pad \"x\" " }));
    EXPECT_EQ (makeFolderPanelCommand (FolderPanel::kdialog, "Open Folder", juce::File ("/home/me"), 0),
               juce::StringArray ({ "kdialog", "--title=Open Folder", "--getexistingdirectory", "/home/me" }));
}

TEST (FolderPanel, AnswerLosesOnlyItsFinalLineFeed)
{
    // Exactly one line feed comes off the end, and only if there is one. A folder name may itself
    // end in a line feed, so "\n\n" must leave one; spaces and tabs stay as part of the name.
    const std::pair<std::string, const char*> answers[] = {
        { "/tmp/pad \n", "/tmp/pad " },
        { "/tmp/ pad  \n", "/tmp/ pad  " },
        { "/tmp/\tpad\t\n", "/tmp/\tpad\t" },
        { "/tmp/two\nlines\n", "/tmp/two\nlines" },
        { "/tmp/ends in a line feed\n\n", "/tmp/ends in a line feed\n" },
        { "/tmp/no line feed", "/tmp/no line feed" },
        { "/tmp/Fl\xc3\xbcgel\n", "/tmp/Fl\xc3\xbcgel" },
    };

    for (auto& [answer, expected] : answers)
    {
        const auto folder = folderFromPanelAnswer (answer);
        ASSERT_TRUE (folder.has_value()) << answer;
        EXPECT_EQ (folder->getFullPathName(), juce::String::fromUTF8 (expected)) << answer;
    }

    // An answer must begin with a slash. In " /tmp/pad" the leading space is not trimmed away, so
    // the path is not absolute and is refused.
    for (const std::string nothing : { "", "\n", "relative/folder\n", " /tmp/pad\n" })
        EXPECT_FALSE (folderFromPanelAnswer (nothing).has_value()) << nothing;
}

TEST (FolderPanel, AnswerNamesExactlyOneFolderOrNone)
{
    // Other spellings of the same folder are taken written plainly.
    const std::pair<std::string, const char*> sameFolder[] = {
        { "/tmp//pad/\n", "/tmp/pad" },
        { "//tmp/pad\n", "/tmp/pad" },
        { "/tmp/./pad/.\n", "/tmp/pad" },
        { "/./.\n", "/" },
        { "/\n", "/" },
        { "/tmp/a./..b\n", "/tmp/a./..b" },
    };

    // Only whole "." components and surplus slashes go. In "/tmp/a./..b" the dots belong to longer
    // names, so it comes back unchanged.
    for (auto& [answer, expected] : sameFolder)
    {
        const auto folder = folderFromPanelAnswer (answer);
        ASSERT_TRUE (folder.has_value()) << answer;
        EXPECT_EQ (folder->getFullPathName(), juce::String::fromUTF8 (expected)) << answer;
    }

    // Bytes that text cannot carry, a home folder's "~" and ".." (which the framework would fold
    // by the text, even to the current folder) name nothing that can be taken.
    const std::string nothing[] = {
        "/tmp/a\x80z\n", "/tmp/Caf\xe9\n", "/tmp/\xcb", "/tmp/over\xc0\xaf\n", std::string ("/tmp/a\0b\n", 8),
        "~/Music\n",     "~root\n",        "/../x\n",   "/tmp/x/..\n",
    };

    // The answer with a zero byte is built with its length, 8, which takes in "/tmp/a", the zero
    // and "b". Without the length the string would end at the zero and turn into the acceptable
    // "/tmp/a".
    for (auto& answer : nothing)
        EXPECT_FALSE (folderFromPanelAnswer (answer).has_value()) << answer;
}

TEST (ProgramLookup, FindsTheFirstExecutableOnPathAsAShellWould)
{
    ScopedTempFolder temp;
    const auto first = temp.makeFolder ("first");
    const auto second = temp.makeFolder ("second");
    const auto makeProgram = [] (const juce::File& folder, const char* name, mode_t mode)
    {
        const auto file = folder.getChildFile (name);
        // The file has to exist before its mode can be set.
        file.replaceWithText ("#!/bin/sh\n");
        ::chmod (file.getFullPathName().toRawUTF8(), mode);
        return file;
    };

    makeProgram (first, "panel", 0644);
    const auto runnable = makeProgram (second, "panel", 0755);
    // Folders usually carry execute bits too, so a lookup that tested only those would stop at
    // this one.
    first.getChildFile ("opener").createDirectory();
    const auto opener = makeProgram (second, "opener", 0755);
    makeProgram (temp.get(), "here", 0755);

    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // Splits into two empty entries, "relative", then the first and second folders in that order.
    const auto path = "::relative:" + first.getFullPathName() + ":" + second.getFullPathName();
    setenv ("PATH", path.toRawUTF8(), 1);
    const auto oldDirectory = juce::File::getCurrentWorkingDirectory();
    // "here" lies in this folder, so an empty entry taken as the current folder would find it.
    temp.get().setAsCurrentWorkingDirectory();

    // These are EXPECTs, which carry on after a failure, so the lines that restore the folder and
    // PATH are reached.
    EXPECT_EQ (findProgramOnPath ("panel"), runnable) << "not executable in the first folder";
    EXPECT_EQ (findProgramOnPath ("opener"), opener) << "a folder of that name does not count";
    EXPECT_FALSE (findProgramOnPath ("here").exists()) << "empty entries do not mean the current folder";
    // This path does lead to an executable from the current folder, but a name with a slash is not
    // looked up.
    EXPECT_FALSE (findProgramOnPath ("second/panel").exists());
    EXPECT_FALSE (findProgramOnPath ("missing").exists());

    // Done while the temporary folder still exists, so the process is not left standing in a
    // deleted one.
    oldDirectory.setAsCurrentWorkingDirectory();
    setenv ("PATH", oldPath.toRawUTF8(), 1);
}

#endif
