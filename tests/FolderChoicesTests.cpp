// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHelpers.h"

#include "engine/FolderChoices.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    ChoicesReading parse (const std::string& text) { return parseFolderChoices (text.data(), text.size()); }

    FolderChoices makeEveryChoice()
    {
        FolderChoices choices;
        choices.mode = MapMode::pitch;
        choices.middleC = MiddleC::c3;
        choices.spread = false;
        choices.loops = true;
        choices.findLoops = true;
        choices.mendLoops = false;
        choices.checkPitch = false;
        choices.tuneByAudio = false;
        choices.trimSilence = false;

        SampleChoice all;
        all.root = 40, all.layer = 2, all.take = 3, all.side = StereoSide::none;
        all.loNote = 0, all.hiNote = 127, all.loVel = 1, all.hiVel = 64, all.tuningCents = -12;
        all.volumeDecibels = -0.5, all.pan = -100, all.start = 4000000000, all.loopOn = false;
        all.loopStart = 0, all.loopEnd = 88199;
        choices.sampleChoices["Cello C2.wav"] = all;

        // Names that a line-by-line text could lose: quotes, backslashes, line breaks, spaces at
        // either end, a comment's mark and letters beyond ASCII.
        SampleChoice out;
        out.leftOut = true;

        for (auto* name : { "say \"hi\".wav",
                            "back\\slash\\.wav",
                            "two\nlines\r\t.wav",
                            "  spaced  .wav",
                            "# not a comment.wav",
                            "sample \"x\".wav",
                            "\xc3\xa9t\xc3\xa9 \xe2\x99\xaf.wav" })
            choices.sampleChoices[juce::String::fromUTF8 (name)] = out;

        choices.rootChoices["Flute C4.wav"] = RootChoice::heard;
        choices.rootChoices["say \"hi\".wav"] = RootChoice::given;
        return choices;
    }
} // namespace

TEST (FolderChoices, EveryChoiceAndAnyNameComeBackAsTheyWereWritten)
{
    const auto choices = makeEveryChoice();
    const auto text = formatFolderChoices (choices);
    ASSERT_TRUE (text.startsWith ("Sorvane choices 1\nmode pitch\nmiddle-c C3\n")) << text;

    const auto bytes = text.toStdString();
    const auto back = parse (bytes);
    ASSERT_FALSE (back.refusal.has_value()) << back.refusal->line << ": " << back.refusal->reason;
    EXPECT_EQ (formatFolderChoices (back.choices), text);

    for (auto& [name, choice] : choices.sampleChoices)
        EXPECT_EQ (back.choices.sampleChoices.count (name), 1u) << name;

    const auto& cello = back.choices.sampleChoices.at ("Cello C2.wav");
    EXPECT_EQ (cello.start, 4000000000);
    EXPECT_EQ (cello.volumeDecibels, -0.5);
    EXPECT_EQ (cello.side, StereoSide::none);
    EXPECT_EQ (cello.loopOn, false);
    EXPECT_EQ (back.choices.rootChoices.at ("Flute C4.wav"), RootChoice::heard);
    EXPECT_EQ (back.choices.rootChoices.at ("say \"hi\".wav"), RootChoice::given);
    EXPECT_EQ (back.choices.mode, MapMode::pitch);
    EXPECT_EQ (back.choices.spread, false);
    EXPECT_EQ (back.choices.findLoops, true);
    EXPECT_EQ (back.choices.mendLoops, false);
    EXPECT_FALSE (back.choices.findMiddleC.has_value());

    // Written on another system's editor: a byte-order mark, carriage returns, comments.
    auto edited = "\xef\xbb\xbf" + juce::String (text).replace ("\n", "\r\n").toStdString() + "# the end\r\n";
    const auto fromEditor = parse (edited);
    ASSERT_FALSE (fromEditor.refusal.has_value()) << fromEditor.refusal->line << ": " << fromEditor.refusal->reason;
    EXPECT_EQ (formatFolderChoices (fromEditor.choices), text);
}

TEST (FolderChoices, AnUnknownVersionOrACorruptFileIsRefusedNamingWhere)
{
    using Kind = ChoicesRefusal::Kind;

    struct Case
    {
        std::string text;
        Kind kind;
        int line;
        const char* reason;
    };

    const Case cases[] = {
        { "Sorvane choices 3\nmode names\n", Kind::unknownVersion, 1, "" },
        { "Sorvane choices 12\n", Kind::unknownVersion, 1, "" },
        { "Sorvane choices\n", Kind::corrupt, 1, "not a Sorvane choices file" },
        { "<?xml version=\"1.0\"?>\n", Kind::corrupt, 1, "not a Sorvane choices file" },
        { "", Kind::corrupt, 1, "not a Sorvane choices file" },
        { "Sorvane choices 1\nmode order\n", Kind::corrupt, 2, "an unknown mode" },
        { "Sorvane choices 1\n\nspread maybe\n", Kind::corrupt, 3, "on or off expected" },
        { "Sorvane choices 1\ncolour red\n", Kind::corrupt, 2, "an unknown word" },
        { "Sorvane choices 1\nsample a.wav\n", Kind::corrupt, 2, "a sample's name is not quoted as it should be" },
        { "Sorvane choices 1\nsample \"a.wav\n", Kind::corrupt, 2, "a sample's name is not quoted as it should be" },
        { "Sorvane choices 1\nsample \"a\\q.wav\"\n",
          Kind::corrupt,
          2,
          "a sample's name is not quoted as it should be" },
        { "Sorvane choices 1\nsample \"a.wav\" x\n",
          Kind::corrupt,
          2,
          "a sample's name is not quoted as it should be" },
        { "Sorvane choices 1\nsample \"a.wav\"\n  root 4O\n", Kind::corrupt, 3, "a whole number expected" },
        { "Sorvane choices 1\nsample \"a.wav\"\n  root 99999999999\n", Kind::corrupt, 3, "a whole number expected" },
        { "Sorvane choices 1\nsample \"a.wav\"\n  volume -3.25\n", Kind::corrupt, 3, "a level in dB expected" },
        { "Sorvane choices 1\nsample \"a.wav\"\n  mode drums\n", Kind::corrupt, 3, "an unknown word" },
        { "Sorvane choices 1\nsample \"a.wav\"\nsample \"a.wav\"\n", Kind::corrupt, 3, "a sample named twice" },
        { "Sorvane choices 1\nmode names\nsample \"\xff.wav\"\n", Kind::corrupt, 3, "not UTF-8 text" },
    };

    for (auto& c : cases)
    {
        const auto reading = parse (c.text);
        ASSERT_TRUE (reading.refusal.has_value()) << c.text;
        EXPECT_EQ (reading.refusal->kind, c.kind) << c.text;
        EXPECT_EQ (reading.refusal->line, c.line) << c.text;

        if (c.kind == Kind::corrupt)
            EXPECT_EQ (reading.refusal->reason, c.reason) << c.text;
        else
            EXPECT_EQ (reading.refusal->version, juce::String (c.text).upToFirstOccurrenceOf ("\n", false, false));

        EXPECT_TRUE (reading.choices.isEmpty()) << c.text;
    }
}

// How layers are placed and whether a kit's hats choke came with version 2: a file that sets
// neither is written as version 1 wrote it, so that the earlier program still reads it, and one
// that sets either says version 2, which that program refuses by its version.
TEST (FolderChoices, LayersAndChokeAreReadAndWrittenUnderVersionTwoAndOlderFilesReadAsBefore)
{
    struct Case
    {
        const char* text;
        std::optional<bool> layersByLoudness, choke;
        const char* refusal; ///< why the file is refused; nothing where it is read
    };

    const Case cases[] = {
        { "Sorvane choices 1\nmode drums\ntrim off\n", {}, {}, nullptr },
        { "Sorvane choices 2\nmode drums\nlayers loudness\nchoke off\n", true, false, nullptr },
        { "Sorvane choices 2\nlayers names\nchoke on\n", false, true, nullptr },
        { "Sorvane choices 2\nchoke off\n", {}, false, nullptr },
        { "Sorvane choices 1\nlayers loudness\n", true, {}, nullptr }, // written by hand, and meant so
        { "Sorvane choices 2\nlayers soft\n", {}, {}, "names or loudness expected" },
        { "Sorvane choices 2\nlayers\n", {}, {}, "names or loudness expected" },
        { "Sorvane choices 2\nchoke maybe\n", {}, {}, "on or off expected" },
        { "Sorvane choices 2\nsample \"a.wav\"\n  choke off\n", {}, {}, "an unknown word" },
    };

    for (auto& c : cases)
    {
        const auto reading = parse (c.text);
        SCOPED_TRACE (c.text);

        if (c.refusal != nullptr)
        {
            ASSERT_TRUE (reading.refusal.has_value());
            EXPECT_EQ (reading.refusal->reason, c.refusal);
            continue;
        }

        ASSERT_FALSE (reading.refusal.has_value()) << reading.refusal->reason;
        EXPECT_EQ (reading.choices.layersByLoudness, c.layersByLoudness);
        EXPECT_EQ (reading.choices.choke, c.choke);

        // Written back, it says the version its lines need.
        const auto text = formatFolderChoices (reading.choices);
        const auto needsTwo = c.layersByLoudness.has_value() || c.choke.has_value();
        EXPECT_TRUE (text.startsWith (needsTwo ? "Sorvane choices 2\n" : "Sorvane choices 1\n")) << text;
        EXPECT_EQ (formatFolderChoices (parse (text.toStdString()).choices), text);
    }

    // A window's options against its defaults, and taken over a command line's where it gives none.
    MapOptions window;
    window.mode = MapMode::drums;
    window.layersByLoudness = true;
    window.choke = false;
    EXPECT_EQ (formatFolderChoices (getFolderChoices (window, MapOptions {})),
               "Sorvane choices 2\nmode drums\nlayers loudness\nchoke off\n");

    const auto fromFile = parse ("Sorvane choices 2\nlayers loudness\nchoke off\n").choices;
    const auto taken = withFolderChoices (MapOptions {}, fromFile);
    EXPECT_TRUE (taken.layersByLoudness);
    EXPECT_FALSE (taken.choke);

    GivenOptions given;
    given.layersByLoudness = given.choke = true;
    const auto kept = withFolderChoices (MapOptions {}, fromFile, given);
    EXPECT_FALSE (kept.layersByLoudness);
    EXPECT_TRUE (kept.choke);
}

TEST (FolderChoices, TheFileBesideThePresetIsWrittenSafelyAndARefusedOneIsNeverReplacedUnasked)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Cello");
    const auto file = folder.getChildFile ("Cello.sorvane");
    EXPECT_EQ (getChoicesFile (folder), file);
    EXPECT_FALSE (readFolderChoices (folder).found);

    const auto choices = makeEveryChoice();
    ASSERT_TRUE (writeFolderChoices (folder, choices).wasOk());
    const auto written = readBytes (file);
    EXPECT_EQ (written, formatFolderChoices (choices).toStdString());
    const auto read = readFolderChoices (folder);
    EXPECT_TRUE (read.found);
    EXPECT_FALSE (read.refusal.has_value());
    EXPECT_EQ (formatFolderChoices (read.choices), formatFolderChoices (choices));

    // No choices left: no file.
    ASSERT_TRUE (writeFolderChoices (folder, {}).wasOk());
    EXPECT_FALSE (file.exists());

    // A file of a later version stays as it is, byte for byte, until the caller says otherwise.
    const std::string later = "Sorvane choices 3\nsomething new\n";
    ASSERT_TRUE (file.replaceWithData (later.data(), later.size()));
    const auto refused = readFolderChoices (folder);
    ASSERT_TRUE (refused.refusal.has_value());
    EXPECT_EQ (describeRefusal (folder, *refused.refusal).fileName, "Cello.sorvane");

    for (auto* empty : { &choices, static_cast<const FolderChoices*> (nullptr) })
    {
        const auto result = writeFolderChoices (folder, empty != nullptr ? *empty : FolderChoices {});
        EXPECT_FALSE (result.wasOk());
        EXPECT_EQ (readBytes (file), later);
    }

    ASSERT_TRUE (writeFolderChoices (folder, choices, true).wasOk());
    EXPECT_EQ (readBytes (file), written);

    // A folder in its place cannot be read.
    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    const auto directory = readFolderChoices (folder);
    ASSERT_TRUE (directory.refusal.has_value());
    EXPECT_EQ (directory.refusal->kind, ChoicesRefusal::Kind::unreadable);
    EXPECT_FALSE (writeFolderChoices (folder, choices).wasOk());
}

TEST (FolderChoices, TheFilesOptionsApplyWhereTheCommandLineGivesNoneAndItsSamplesChoicesAlways)
{
    FolderChoices choices;
    choices.mode = MapMode::drums;
    choices.findMiddleC = true;
    choices.spread = false;
    choices.sampleChoices["a.wav"].pan = 20;
    choices.sampleChoices["b.wav"]; // empty: nothing to take

    MapOptions options;
    options.mode = MapMode::automatic;
    options.sampleChoices["a.wav"].pan = -20;
    options.sampleChoices["c.wav"].leftOut = true;

    const auto taken = withFolderChoices (options, choices);
    EXPECT_EQ (taken.mode, MapMode::drums);
    EXPECT_TRUE (taken.findMiddleC);
    EXPECT_FALSE (taken.spread);
    EXPECT_EQ (taken.sampleChoices.at ("a.wav").pan, 20);
    EXPECT_EQ (taken.sampleChoices.count ("b.wav"), 0u);
    EXPECT_TRUE (taken.sampleChoices.at ("c.wav").leftOut);

    GivenOptions given;
    given.mode = given.middleC = given.spread = true;
    const auto kept = withFolderChoices (options, choices, given);
    EXPECT_EQ (kept.mode, MapMode::automatic);
    EXPECT_FALSE (kept.findMiddleC);
    EXPECT_TRUE (kept.spread);
    EXPECT_EQ (kept.sampleChoices.at ("a.wav").pan, 20);

    // What a window keeps of its options: those that differ from its own, and the mode always.
    auto window = taken;
    window.middleC = MiddleC::c5;
    window.findMiddleC = false;
    const auto folder = getFolderChoices (window, MapOptions {});
    EXPECT_EQ (formatFolderChoices (folder),
               "Sorvane choices 1\nmode drums\nmiddle-c C5\nspread off\n\nsample \"a.wav\"\n  pan 20\n\nsample "
               "\"c.wav\"\n  left-out\n");
    EXPECT_EQ (formatFolderChoices (getFolderChoices (withFolderChoices (MapOptions {}, folder), MapOptions {})),
               formatFolderChoices (folder));
}
