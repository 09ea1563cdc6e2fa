// SPDX-License-Identifier: GPL-3.0-or-later
// What writing and listing must do on Windows file systems: read-only marks, hidden and system
// files, names that are not whole UTF-16, and paths longer than the classic 260 characters.

#include "../TestHelpers.h"

#include "dialog/GeneratePreset.h"
#include "files/PresetFileWriter.h"
#include "preset/PresetDocument.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <iostream>

using namespace sorvane;

namespace
{
    using Outcome = FolderOutcome::Kind;

    /** A path in the form that lifts the 260-character limit of the Win32 calls. */
    std::wstring extendedPath (const juce::String& path)
    {
        return std::wstring (L"\\\\?\\") + path.toWideCharPointer();
    }

    bool setAttributes (const juce::File& file, DWORD attributes)
    {
        return SetFileAttributesW (file.getFullPathName().toWideCharPointer(), attributes) != 0;
    }

    /** The bytes of a file read through an extended path, or nothing with ok false. */
    std::string readLongPath (const juce::String& path, bool& ok)
    {
        ok = false;
        std::string bytes;
        const auto handle = CreateFileW (
            extendedPath (path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);

        if (handle == INVALID_HANDLE_VALUE)
            return bytes;

        char buffer[4096];
        DWORD numRead = 0;

        while (ReadFile (handle, buffer, sizeof (buffer), &numRead, nullptr) && numRead > 0)
            bytes.append (buffer, numRead);

        CloseHandle (handle);
        ok = true;
        return bytes;
    }

    bool writeLongPath (const juce::String& path, const std::string& bytes)
    {
        const auto handle = CreateFileW (
            extendedPath (path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

        if (handle == INVALID_HANDLE_VALUE)
            return false;

        DWORD numWritten = 0;
        const auto ok =
            WriteFile (handle, bytes.data(), (DWORD) bytes.size(), &numWritten, nullptr) && numWritten == bytes.size();
        CloseHandle (handle);
        return ok;
    }

    /** The names in a folder reached through an extended path, sorted. */
    juce::StringArray listLongPath (const juce::String& folder)
    {
        juce::StringArray names;
        WIN32_FIND_DATAW entry;
        const auto search = FindFirstFileW ((extendedPath (folder) + L"\\*").c_str(), &entry);

        if (search == INVALID_HANDLE_VALUE)
            return names;

        do
        {
            const juce::String name (entry.cFileName);

            if (name != "." && name != "..")
                names.add (name);
        } while (FindNextFileW (search, &entry));

        FindClose (search);
        names.sort (false);
        return names;
    }

    void removeLongPath (const juce::String& path)
    {
        for (auto& name : listLongPath (path))
        {
            const auto child = path + "\\" + name;

            if (! DeleteFileW (extendedPath (child).c_str()))
                removeLongPath (child);
        }

        RemoveDirectoryW (extendedPath (path).c_str());
    }
} // namespace

TEST (WindowsFiles, ReadOnlyPresetIsAFailedWriteThatKeepsIt)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Piano");
    createFiles (folder, { "a.wav" });
    const auto preset = folder.getChildFile ("Piano.dspreset");
    ASSERT_TRUE (preset.replaceWithText ("old\n"));
    ASSERT_TRUE (setAttributes (preset, FILE_ATTRIBUTE_READONLY));

    EXPECT_FALSE (replaceFileWithText (preset, "new\n"));
    EXPECT_EQ (createPresetFile (folder, 60, presetTemplateText).kind, Outcome::writeFailed);

    EXPECT_EQ (readBytes (preset), "old\r\n");
    EXPECT_EQ (listFolder (folder), juce::StringArray ({ "Piano.dspreset", "a.wav" }));
    EXPECT_NE (GetFileAttributesW (preset.getFullPathName().toWideCharPointer()) & FILE_ATTRIBUTE_READONLY, 0u);

    // Once the mark is taken off, the preset is replaced as usual.
    ASSERT_TRUE (setAttributes (preset, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ (createPresetFile (folder, 60, presetTemplateText).kind, Outcome::written);
    EXPECT_EQ (readSamplePaths (preset), juce::StringArray ("a.wav"));
}

TEST (WindowsFiles, PresetHeldOpenByAnotherProgramFailsInTheSystemsOwnWords)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Piano");
    createFiles (folder, { "a.wav" });
    const auto preset = folder.getChildFile ("Piano.dspreset");
    ASSERT_TRUE (preset.replaceWithText ("old\n"));

    // Held as an editor that shares nothing would hold it.
    const auto held =
        CreateFileW (preset.getFullPathName().toWideCharPointer(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE (held, INVALID_HANDLE_VALUE) << GetLastError();
    const auto result = createPresetFile (folder, 60, presetTemplateText);
    CloseHandle (held);

    // Windows says the file is in use, or that access is denied, depending on its version.
    juce::StringArray expected;

    for (const DWORD code : { ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED })
    {
        wchar_t text[512] = {};
        FormatMessageW (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                        nullptr,
                        code,
                        0,
                        text,
                        512,
                        nullptr);
        expected.add (juce::String (text).trim().trimCharactersAtEnd (".").trim());
    }

    EXPECT_EQ (result.kind, Outcome::writeFailed);
    EXPECT_TRUE (expected.contains (result.failureReason))
        << result.failureReason << " is none of " << expected.joinIntoString (" | ");
    EXPECT_FALSE (result.failureReason.containsAnyOf ("\r\n")) << result.failureReason;
    EXPECT_EQ (readBytes (preset), "old\r\n");
    EXPECT_EQ (listFolder (folder), juce::StringArray ({ "Piano.dspreset", "a.wav" }));
}

TEST (WindowsFiles, HiddenAndSystemFilesAreListedButFoldersAreNot)
{
    ScopedTempFolder folder;
    createFiles (folder.get(), { "hidden.wav", "system.aif", "plain.WAV", "x.wave", "x.aiffx" });
    ASSERT_TRUE (setAttributes (folder.get().getChildFile ("hidden.wav"), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE (
        setAttributes (folder.get().getChildFile ("system.aif"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
    const auto hiddenFolder = folder.makeFolder ("folder.wav");
    ASSERT_TRUE (setAttributes (hiddenFolder, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));

    juce::StringArray names;

    for (auto& path : readFolderContents (folder.get()).samplePaths)
        names.add (path.fromLastOccurrenceOf ("\\", false, false));

    EXPECT_EQ (names, juce::StringArray ({ "hidden.wav", "plain.WAV", "system.aif" }));
}

TEST (WindowsFiles, NameWithAnUnpairedSurrogateIsLeftOut)
{
    ScopedTempFolder folder;
    createFiles (folder.get(), { "good.wav" });
    const auto badName = std::wstring (folder.get().getFullPathName().toWideCharPointer()) + L"\\bad\xd800.wav";
    const auto handle =
        CreateFileW (badName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "this file system refuses such names (error " << GetLastError() << ")";

    CloseHandle (handle);

    const auto files = readFolderContents (folder.get()).samplePaths;
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].endsWith ("\\good.wav"));
}

// Windows programs meet a limit of 260 characters for a whole path, unless the system has long
// paths switched on. Whichever applies, the outcome must be true: a written preset is there with
// all its bytes, and a failure leaves the old preset as it was.
TEST (WindowsFiles, FolderPathLongerThan260CharactersWorksOrFailsVisibly)
{
    ScopedTempFolder temp;
    auto path = temp.get().getFullPathName();

    while (path.length() <= 300)
    {
        path << "\\" << juce::String::repeatedString ("long folder ", 8).trimEnd();
        ASSERT_TRUE (CreateDirectoryW (extendedPath (path).c_str(), nullptr)) << GetLastError();
    }

    const juce::File folder (path);
    const auto presetPath = path + "\\" + folder.getFileName() + ".dspreset";
    ASSERT_TRUE (writeLongPath (path + "\\a.wav", {}));
    ASSERT_TRUE (writeLongPath (presetPath, "old\r\n"));

    const auto result = createPresetFile (folder, 60, presetTemplateText);
    bool readOk = false;
    const auto bytes = readLongPath (presetPath, readOk);
    ASSERT_TRUE (readOk);

    switch (result.kind)
    {
        case Outcome::written:
            std::cout << "A folder path of " << path.length() << " characters works here\n";
            EXPECT_EQ (result.numEntries, 1);
            EXPECT_EQ (
                bytes,
                toBytes (toCrLfUtf8 (buildPresetDocument (juce::StringArray ("a.wav"), 60, presetTemplateText).text)));
            break;

        case Outcome::writeFailed:
        case Outcome::readFailed:
        case Outcome::noAudioFiles:
        case Outcome::openFailed:
        case Outcome::noFolderName:
            std::cout << "A folder path of " << path.length() << " characters gives a failure here\n";
            EXPECT_EQ (bytes, "old\r\n");
            break;

        case Outcome::planned:
        case Outcome::problems:
        case Outcome::keptExisting:
        case Outcome::backupFailed:
            ADD_FAILURE() << "the window's Create neither only plans, maps nor keeps, yet came back so";
            break;
    }

    const juce::StringArray expectedNames { "a.wav", folder.getFileName() + ".dspreset" };
    EXPECT_EQ (listLongPath (path), expectedNames) << listLongPath (path).joinIntoString (", ");
    removeLongPath (temp.get().getFullPathName() + "\\" + juce::String::repeatedString ("long folder ", 8).trimEnd());
}
