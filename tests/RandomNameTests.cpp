// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHelpers.h"

#include "engine/FolderJob.h"
#include "files/PresetFileWriter.h"
#include "preset/PresetDocument.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#if JUCE_LINUX
#include "RunningProcess.h"
#endif

using namespace sorvane;

namespace
{
    // Pieces that file names are drawn from: everything XML or a shell treats specially, letters
    // of several scripts, combining marks and emoji.
    const char* const pieces[] = {
        "a",
        "Z",
        "0",
        "9",
        "-",
        "_",
        ".",
        " ",
        "&",
        "<",
        ">",
        "\"",
        "'",
        ";",
        "$",
        "`",
        "\t",
        "\n",
        "(",
        ")",
        "*",
        "?",
        "\xc3\xa9", // é
        "e\xcc\x81", // e and a combining acute accent
        "\xc3\x9f", // ß
        "\xce\xa9", // Ω
        "\xd0\x96", // Ж
        "\xe6\x97\xa5", // 日
        "\xed\x95\x9c", // 한
        "\xe2\x99\xab", // ♫
        "\xf0\x9f\x8e\xb9", // 🎹
        "\xf0\x9f\xa5\x81", // 🥁
        "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x8e\xa4", // 👩‍🎤, joined by a zero-width joiner
    };

    const char* const extensions[] = { ".wav", ".WAV", ".aif", ".AIF", ".aiff", ".Aiff" };

#if JUCE_WINDOWS
    // Windows keeps these out of names; and a whole path must stay within 260 characters there,
    // so the folder and file names are kept short enough for the temporary folder's path.
    bool canBeInAName (const std::string& piece) { return piece.find_first_of ("<>\"*?\t\n") == std::string::npos; }
    constexpr size_t maxFolderNameBytes = 60, maxFileNameBytes = 120;
#else
    bool canBeInAName (const std::string&) { return true; }
    constexpr size_t maxFolderNameBytes = 246, maxFileNameBytes = 255;
#endif

    /** A random sample name of at most maxNameBytes bytes, extension included. */
    std::string randomName (std::mt19937& random, size_t maxNameBytes = maxFileNameBytes)
    {
        const auto* extension = extensions[random() % std::size (extensions)];
        const auto maxBytes = maxNameBytes - std::strlen (extension);
        const auto targetBytes = 1 + random() % (random() % 4 == 0 ? maxBytes : 24);
        std::string name;

        if (random() % 5 == 0)
            name += " ";

        while (name.size() < targetBytes)
        {
            std::string piece = pieces[random() % std::size (pieces)];

            if (! canBeInAName (piece))
                continue;

            if (name.size() + piece.size() > maxBytes)
                break;

            name += piece;
        }

        if (random() % 5 == 0 && name.size() < maxBytes)
            name += " ";

        return name + extension;
    }

#if JUCE_LINUX
    juce::String runXmllint (const juce::StringArray& arguments, int& exitCode)
    {
        std::vector<std::string> programAndArguments;

        for (auto& argument : arguments)
            programAndArguments.push_back (argument.toStdString());

        ProcessLaunch launch (std::move (programAndArguments));
        launch.output = ProcessLaunch::Stream::kept;
        const auto run = runProcess (launch);
        exitCode = run.status;
        return juce::String::fromUTF8 (run.out.data(), (int) run.out.size());
    }
#endif

    unsigned int chooseSeed()
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("SORVANE_TEST_SEED", {});
        return fromEnvironment.isNotEmpty() ? (unsigned int) fromEnvironment.getLargeIntValue()
                                            : std::random_device()();
    }
} // namespace

TEST (RandomNames, EveryFolderGivesAWellFormedPresetWithTheExactNames)
{
    const auto seed = chooseSeed();
    SCOPED_TRACE ("seed " + std::to_string (seed) + " (run again with SORVANE_TEST_SEED=" + std::to_string (seed)
                  + ")");
    std::mt19937 random (seed);

    for (int round = 0; round < 25; ++round)
    {
        ScopedTempFolder temp;
        // The folder's name leaves room for ".dspreset" in the preset's name.
        const auto folderName = randomName (random, maxFolderNameBytes);
        const auto folder = temp.makeFolder (juce::String::fromUTF8 (folderName.data(), (int) folderName.size()));
        ASSERT_TRUE (folder.isDirectory());

        std::set<std::string> rawNames;
        const auto numFiles = 1 + random() % 12;

#if JUCE_WINDOWS
        // Names that differ only in letter case are one file on Windows.
        std::set<juce::String> namesIgnoringCase;

        while (rawNames.size() < numFiles)
        {
            const auto name = randomName (random);

            if (namesIgnoringCase.insert (juce::String::fromUTF8 (name.data(), (int) name.size()).toLowerCase()).second)
                rawNames.insert (name);
        }
#else
        while (rawNames.size() < numFiles)
            rawNames.insert (randomName (random));
#endif

        juce::StringArray expected;

        for (auto& raw : rawNames)
        {
            createFileWithRawName (folder, raw);
            expected.add (folder.getFullPathName() + juce::File::getSeparatorString()
                          + juce::String::fromUTF8 (raw.data(), (int) raw.size()));
        }

        expected.sort (false);
        const auto startNote = (int) (random() % 128);
        const auto numEntries = std::min ((int) numFiles, 128 - startNote);

        const auto result = createPresetFile (folder, startNote, presetTemplateText);
        ASSERT_EQ (result.kind, FolderOutcome::Kind::written);
        ASSERT_EQ (result.numEntries, numEntries);

        // The bytes on disk are the document with CRLF line ends.
        const auto document = buildPresetDocument (expected, startNote, presetTemplateText);
        const auto written = readBytes (result.presetFile);
        ASSERT_EQ (written, toBytes (toCrLfUtf8 (document.text)));

        // The framework's parser reads back the names, in order, on consecutive notes.
        auto root = juce::XmlDocument::parse (result.presetFile);
        ASSERT_NE (root, nullptr) << juce::XmlDocument (result.presetFile).getLastParseError();
        auto* group = root->getChildByName ("groups")->getChildByName ("group");
        ASSERT_NE (group, nullptr);
        ASSERT_EQ (group->getNumChildElements(), numEntries);

        for (int i = 0; i < numEntries; ++i)
        {
            EXPECT_EQ (group->getChildElement (i)->getStringAttribute ("path"),
                       expected[i].fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false));
            EXPECT_EQ (group->getChildElement (i)->getIntAttribute ("rootNote"), startNote + i);
        }

        // So does libxml2, which also checks that the document is well-formed XML 1.0 (a Linux
        // program, so only in the Linux build).
#if JUCE_LINUX
        int exitCode = 0;
        runXmllint ({ "xmllint", "--noout", result.presetFile.getFullPathName() }, exitCode);
        ASSERT_EQ (exitCode, 0) << "xmllint rejects " << result.presetFile.getFullPathName();

        for (int i = 0; i < numEntries; ++i)
        {
            const auto path = runXmllint ({ "xmllint",
                                            "--xpath",
                                            "string(//group/sample[" + juce::String (i + 1) + "]/@path)",
                                            result.presetFile.getFullPathName() },
                                          exitCode);
            EXPECT_EQ (exitCode, 0);
            ASSERT_TRUE (path.endsWithChar ('\n')); // xmllint ends what it prints with a line feed
            EXPECT_EQ (path.dropLastCharacters (1),
                       expected[i].fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false))
                << "sample " << i + 1;
        }
#endif
    }
}
