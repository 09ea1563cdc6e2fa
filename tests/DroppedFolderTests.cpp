// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHelpers.h"

#include "desktop/DroppedFolder.h"

#include <gtest/gtest.h>

using namespace sorvane;

using Kind = DroppedFolder::Kind;

// On Linux the framework hands a drop over with every path trimmed; these are the paths it would
// give. (Windows names cannot end in spaces, and there the paths come as they are.)
#if JUCE_LINUX || JUCE_BSD
TEST (DroppedFolder, OnlyASingleFolderIsChosenEvenWhenTrimmed)
{
    ScopedTempFolder temp;
    const auto& root = temp.get();

    for (auto* name : { "Plain", "Solo ", "Pad", "Pad ", "x ", "   " })
        temp.makeFolder (name);

    createFiles (root, { "file.wav", "x" });
    const auto path = [&] (const char* name) { return root.getFullPathName() + "/" + name; };

    struct Case
    {
        juce::StringArray dropped;
        Kind kind;
        juce::String folder;
    };

    const Case cases[] = {
        { { path ("Plain") }, Kind::folder, path ("Plain") },
        { { path ("Solo") }, Kind::folder, path ("Solo ") }, // the only entry it can have been
        { { path ("Solo ") }, Kind::folder, path ("Solo ") }, // not trimmed: taken as it is
        { { path ("Pad ") }, Kind::folder, path ("Pad ") },
        { { path ("") }, Kind::ambiguous, root.getFullPathName() }, // the folder itself, or its "   " trimmed
        { { path ("Plain/") }, Kind::folder, path ("Plain") }, // a folder given with a final slash
        { { path ("Plain//") }, Kind::folder, path ("Plain") },
        { { path ("file.wav/") }, Kind::none, {} },
        { { path ("Plain/..") }, Kind::none, {} }, // "." and ".." parts are never dropped
        { { path ("./Plain") }, Kind::none, {} },
        { { path ("Pad") }, Kind::ambiguous, path ("Pad") },
        { { path ("x") }, Kind::ambiguous, path ("x") }, // the file "x" or the folder "x "
        { { path ("file.wav") }, Kind::none, {} },
        { { path ("Missing") }, Kind::none, {} },
        { { path ("Plain"), path ("Pad ") }, Kind::none, {} },
        { {}, Kind::none, {} },
        { { "Plain" }, Kind::none, {} },
    };

    for (auto& c : cases)
    {
        const auto dropped = resolveDroppedFolder (c.dropped);
        EXPECT_EQ (dropped.kind, c.kind) << c.dropped.joinIntoString ("|");

        if (c.kind != Kind::none)
        {
            EXPECT_EQ (dropped.folder.getFullPathName(), c.folder) << c.dropped.joinIntoString ("|");
        }
    }
}
#endif

#if JUCE_WINDOWS
TEST (DroppedFolder, OnlyASingleFolderIsChosen)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder (juce::String (juce::CharPointer_UTF8 ("Fl\xc3\xbcgel & Pads")));
    const auto other = temp.makeFolder ("Other");
    createFiles (temp.get(), { "file.wav" });

    const auto dropped = resolveDroppedFolder ({ folder.getFullPathName() });
    EXPECT_EQ (dropped.kind, Kind::folder);
    EXPECT_EQ (dropped.folder, folder);

    const juce::StringArray otherDrops[] = { { temp.get().getChildFile ("file.wav").getFullPathName() },
                                             { folder.getFullPathName(), other.getFullPathName() },
                                             { temp.get().getChildFile ("Missing").getFullPathName() },
                                             { "Other" },
                                             {} };

    for (auto& drop : otherDrops)
        EXPECT_EQ (resolveDroppedFolder (drop).kind, Kind::none) << drop.joinIntoString ("|");
}
#endif
