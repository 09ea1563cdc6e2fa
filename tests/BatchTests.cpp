// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchProcess.h"
#include "FaultSweepFolder.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "engine/FolderJob.h"
#include "files/PresetFileWriter.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvane;

TEST (Batch, WritesTheBytesTheWindowWrites)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    createFiles (piano, { "b.wav", "a.wav" });

    auto run = runBatchProcess ({ "Piano" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, path (piano) + "/Piano.dspreset: 2 samples\n");
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (readBytes (piano.getChildFile ("Piano.dspreset")), readFixture ("two-samples.dspreset"));

    // A folder with names that need escaping, files and folders that are not samples, and more
    // files than notes, written once through the window's generation and once by the companion.
    juce::StringArray names { "a&b.wav",       "quote\".WAV",
                              "<lt>.aif",      juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9.aiff"),
                              "tab\there.wav", "._hidden.wav",
                              " lead.wav",     "x.mp3",
                              "x.wave" };

    for (int i = 0; i < 130; ++i)
        names.add ("n" + juce::String (i) + ".wav");

    const auto byWindow = temp.makeFolder ("window").getChildFile ("Kit");
    const auto byBatch = temp.makeFolder ("batch").getChildFile ("Kit");

    for (auto& folder : { byWindow, byBatch })
    {
        folder.createDirectory();
        createFiles (folder, names);
        folder.getChildFile ("dir.wav").createDirectory();
    }

    ASSERT_EQ (createPresetFile (byWindow, 0, presetTemplateText).kind, FolderOutcome::Kind::written);
    run = runBatchProcess ({ "--start-note", "0", path (byBatch) }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, path (byBatch) + "/Kit.dspreset: 128 samples\n");

    const auto expected = readBytes (byWindow.getChildFile ("Kit.dspreset"));
    EXPECT_GT (expected.size(), (size_t) 2522);
    EXPECT_EQ (readBytes (byBatch.getChildFile ("Kit.dspreset")), expected);
}

TEST (Batch, OneFolderFailingNeverStopsTheOthersNorLosesAPreset)
{
    ScopedTempFolder temp;
    const auto first = temp.makeFolder ("First");
    const auto readOnly = temp.makeFolder ("ReadOnly");
    const auto empty = temp.makeFolder ("Empty");
    const auto last = temp.makeFolder ("Last");
    const auto missing = temp.get().getChildFile ("Missing");

    for (auto& folder : { first, readOnly, last })
        createFiles (folder, { "a.wav" });

    createFiles (empty, { "notes.txt" });
    const auto oldPreset = readOnly.getChildFile ("ReadOnly.dspreset");
    ASSERT_TRUE (oldPreset.replaceWithText ("old preset\n"));
    ASSERT_EQ (::chmod (path (readOnly).c_str(), 0555), 0);

    // The others belong to the user the companion runs as.
    for (auto& folder : { first, empty, last })
        [[maybe_unused]] const auto ignored = ::chown (path (folder).c_str(), 65534, 65534);

    const std::vector<std::string> arguments { "First", "ReadOnly", "Empty", "Missing", "Last" };
    const auto run = runBatchProcess (arguments, temp.get(), true);

    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.out,
               path (first) + "/First.dspreset: 1 sample\n" + path (last) + "/Last.dspreset: 1 sample\n"
                   + "2 presets written, 1 folder without samples, 2 failures\n");
    EXPECT_EQ (run.err,
               "sorvane-batch: " + path (readOnly) + ": cannot write " + path (oldPreset) + ": Permission denied\n"
                   + "sorvane-batch: " + path (empty) + ": no WAV or AIFF files\n" + "sorvane-batch: " + path (missing)
                   + ": No such file or directory\n");

    EXPECT_EQ (readBytes (oldPreset), "old preset\r\n");
    EXPECT_EQ (listFolder (readOnly), juce::StringArray ({ "ReadOnly.dspreset", "a.wav" }));
    EXPECT_EQ (listFolder (empty), juce::StringArray ("notes.txt"));
    EXPECT_FALSE (missing.exists());

    // --quiet keeps the problems and drops the rest.
    const auto quiet = runBatchProcess ({ "--quiet", "First", "Empty" }, temp.get(), true);
    EXPECT_EQ (quiet.status, 1);
    EXPECT_EQ (quiet.out, "");
    EXPECT_EQ (quiet.err, "sorvane-batch: " + path (empty) + ": no WAV or AIFF files\n");
}

TEST (Batch, RecursiveGivesEverySampleFolderItsPresetWithoutFollowingLinks)
{
    ScopedTempFolder temp;
    const auto library = temp.makeFolder ("Library");
    const auto keys = library.getChildFile ("Keys");
    const auto soft = keys.getChildFile ("Soft");
    const auto drums = library.getChildFile ("Drums");
    const auto nothing = library.getChildFile ("Nothing");

    for (auto& folder : { soft, drums, nothing })
        ASSERT_TRUE (folder.createDirectory());

    createFiles (keys, { "a.wav" });
    createFiles (soft, { "b.aif", "c.AIFF" });
    createFiles (drums, { "kick.WAV" });
    ASSERT_TRUE (library.createSymbolicLink (drums.getChildFile ("loop"), false)); // a loop
    ASSERT_TRUE (keys.createSymbolicLink (library.getChildFile ("Linked"), false));

    const auto run = runBatchProcess ({ "--recursive", "Library" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out,
               path (drums) + "/Drums.dspreset: 1 sample\n" + path (keys) + "/Keys.dspreset: 1 sample\n" + path (soft)
                   + "/Soft.dspreset: 2 samples\n" + "3 presets written, 2 folders without samples, 0 failures\n");
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (listFolder (keys), juce::StringArray ({ "Keys.dspreset", "Soft", "a.wav" }));
    EXPECT_EQ (readSamplePaths (soft.getChildFile ("Soft.dspreset")), juce::StringArray ({ "b.aif", "c.AIFF" }));
    EXPECT_EQ (listFolder (library), juce::StringArray ({ "Drums", "Keys", "Linked", "Nothing" }));

    // A tree without a single sample is worth a word and a failing status.
    const auto none = runBatchProcess ({ "--recursive", "Library/Nothing" }, temp.get());
    EXPECT_EQ (none.status, 1);
    EXPECT_EQ (none.out, "");
    EXPECT_EQ (none.err,
               "sorvane-batch: " + path (nothing) + ": no WAV or AIFF files in it or in any folder below it\n");
}

TEST (Batch, DryRunShowsTheEntriesAndWritesNothing)
{
    ScopedTempFolder temp;
    const auto strings = temp.makeFolder ("Strings");
    const auto inner = strings.getChildFile ("Inner");
    ASSERT_TRUE (inner.createDirectory());
    createFiles (strings, { "c.wav", "a.wav", "b.wav" });
    createFiles (inner, { "z.aif" });
    ASSERT_TRUE (inner.getChildFile ("Inner.dspreset").replaceWithText ("old preset\n"));
    const auto before = snapshot (temp.get());

    const auto run = runBatchProcess ({ "--dry-run", "--recursive", "--start-note=126", "Strings" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out,
               path (strings) + "/Strings.dspreset: 2 samples\n" + "  126 a.wav\n  127 b.wav\n" + path (inner)
                   + "/Inner.dspreset: 1 sample\n" + "  126 z.aif\n"
                   + "2 presets to write, 0 folders without samples, 0 failures\n");
    EXPECT_EQ (snapshot (temp.get()), before);
}

TEST (Batch, HostileFolderNamesReachTheFileSystemExactly)
{
    ScopedTempFolder temp;
    const juce::StringArray names { " pad ",
                                    "$(touch pwned)",
                                    "`touch pwned`",
                                    "it's \"quoted\"",
                                    "-x",
                                    "--dry-run",
                                    "a;b|c&d",
                                    "*",
                                    "~user",
                                    juce::CharPointer_UTF8 ("Fl\xc3\xbcgel \xe2\x9c\x93") };
    std::vector<std::string> arguments { "--" };
    std::string expectedOut;

    // Built by hand: the framework would take "~user" for that user's home folder.
    const auto folderNamed = [&temp] (const juce::String& name)
    { return juce::File (temp.get().getFullPathName() + "/" + name); };

    for (auto& name : names)
    {
        ASSERT_TRUE (folderNamed (name).createDirectory());
        createFiles (folderNamed (name), { "s.wav" });
        arguments.push_back (name.toStdString());
        expectedOut +=
            path (temp.get()) + "/" + name.toStdString() + "/" + name.toStdString() + ".dspreset: 1 sample\n";
    }

    const auto run = runBatchProcess (arguments, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, expectedOut + "10 presets written, 0 folders without samples, 0 failures\n");

    for (auto& name : names)
    {
        juce::StringArray expected (name + ".dspreset", "s.wav");
        expected.sort (false);
        EXPECT_EQ (listFolder (folderNamed (name)), expected) << name;
    }

    EXPECT_EQ (listFolder (temp.get()).size(), names.size()) << "nothing else appeared, no command ran";
}

TEST (Batch, DotsInAFolderArgumentNameTheFolderItself)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    const auto real = temp.makeFolder ("Real");
    createFiles (piano, { "a.wav" });
    ASSERT_TRUE (real.getChildFile ("deep").createDirectory());
    ASSERT_TRUE (real.getChildFile ("deep").createSymbolicLink (temp.get().getChildFile ("link"), false));

    const auto inside = runBatchProcess ({ "." }, piano);
    EXPECT_EQ (inside.status, 0) << inside.err;
    EXPECT_EQ (inside.out, path (piano) + "/Piano.dspreset: 1 sample\n");

    // "link/.." is where the system takes it (Real), not the parent folder that the text names,
    // so "link/../../Piano" is this Piano.
    const auto run = runBatchProcess ({ "Piano/.", "./Piano/", "link/../../Piano", "link/../deep/.." }, temp.get());
    EXPECT_EQ (run.status, 1) << run.err;
    EXPECT_EQ (run.out,
               path (piano) + "/Piano.dspreset: 1 sample\n" + path (piano) + "/Piano.dspreset: 1 sample\n"
                   + path (piano) + "/Piano.dspreset: 1 sample\n"
                   + "3 presets written, 1 folder without samples, 0 failures\n");
    EXPECT_EQ (run.err, "sorvane-batch: " + path (real) + ": no WAV or AIFF files\n");
    EXPECT_EQ (listFolder (piano), juce::StringArray ({ "Piano.dspreset", "a.wav" }));
}

TEST (Batch, NeedsNoDisplayAndNoGuiLibrariesAndTheWindowNoAudioReaders)
{
    // Every run here has no DISPLAY at all; the program also carries nothing that could open one.
    juce::MemoryBlock program;
    ASSERT_TRUE (juce::File (SORVANE_BATCH_PROGRAM).loadFileAsData (program));
    const auto bytes = toBytes (program);

    for (auto* library : { "libX11", "libXext", "libfreetype", "libGL", "XOpenDisplay" })
        EXPECT_EQ (bytes.find (library), std::string::npos) << library;

    ScopedTempFolder temp;
    createFiles (temp.makeFolder ("Piano"), { "a.wav" });
    EXPECT_EQ (runBatchProcess ({ "Piano" }, temp.get()).status, 0);

    // The audio-format readers that read notes from files are the companion's alone.
    EXPECT_NE (bytes.find ("MidiUnityNote"), std::string::npos);
    juce::MemoryBlock window;
    ASSERT_TRUE (juce::File (SORVANE_WINDOW_PROGRAM).loadFileAsData (window));
    EXPECT_EQ (toBytes (window).find ("MidiUnityNote"), std::string::npos);
}

namespace
{
    void writeSample (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << path (file);
    }

    // Samples of a few silent frames that carry no note, loop or tuning of their own, as the
    // mapped modes read every file.
    void writePlainSamples (const juce::File& folder, const juce::StringArray& names)
    {
        using namespace SampleFileBytes;

        for (auto& name : names)
            writeSample (folder.getChildFile (name), wavFile ({ wavFormatChunk(), wavDataChunk (3) }));
    }

    // The bytes of a preset holding these entries, built here from the entries themselves.
    std::string presetBytes (const std::vector<SampleEntry>& entries)
    {
        return toBytes (toCrLfUtf8 (buildPresetDocument (entries, presetTemplateText).text));
    }

    /** A run of the real program that maps one folder, and the preset it must write. */
    struct MappedCase
    {
        std::vector<std::string> arguments;
        juce::File folder;
        std::vector<SampleEntry> expected;
    };

    void expectMappedPresets (const std::vector<MappedCase>& cases, const juce::File& workingFolder)
    {
        for (auto& c : cases)
        {
            const auto run = runBatchProcess (c.arguments, workingFolder);
            const auto presetFile = getPresetFileFor (c.folder);
            std::string shown;

            for (auto& argument : c.arguments)
                shown += (shown.empty() ? "" : " ") + argument;

            EXPECT_EQ (run.status, 0) << shown << ": " << run.err;
            EXPECT_EQ (run.err, "") << shown;
            EXPECT_EQ (run.out, path (presetFile) + ": " + std::to_string (c.expected.size()) + " samples\n") << shown;
            EXPECT_EQ (readBytes (presetFile), presetBytes (c.expected)) << shown;
        }
    }
} // namespace

TEST (Batch, MapsEveryModeToTheExactBytes)
{
    using namespace SampleFileBytes;
    ScopedTempFolder temp;

    const auto cello = temp.makeFolder ("Cello");
    writePlainSamples (cello, { "Cello F#2.wav", "Cello D#2 v2.wav", "Cello C2.wav", "Cello D#2 v1.wav" });
    createFiles (cello, { "notes.txt" });

    const auto harp = temp.makeFolder ("Harp");
    writeSample (harp.getChildFile ("one.wav"), wavWithNote (60));
    writeSample (harp.getChildFile ("two.aif"), aiffWithNote (67));

    const auto mixed = temp.makeFolder ("Mixed");
    writeSample (mixed.getChildFile ("Low C4.wav"), wavWithNote (40)); // the file's note wins
    writeSample (mixed.getChildFile ("High C5.wav"), wavFile ({ wavFormatChunk(), wavDataChunk (2) }));

    expectMappedPresets (
        {
            { { "--map=names", "Cello" },
              cello,
              { { "Cello C2.wav", 36, 0, 37, 1, 127 },
                { "Cello D#2 v1.wav", 39, 38, 40, 1, 63 },
                { "Cello D#2 v2.wav", 39, 38, 40, 64, 127 },
                { "Cello F#2.wav", 42, 41, 127, 1, 127 } } },
            { { "--map=names", "--middle-c=C3", "--no-spread", "Cello" },
              cello,
              { { "Cello C2.wav", 48, 48, 48, 1, 127 },
                { "Cello D#2 v1.wav", 51, 51, 51, 1, 63 },
                { "Cello D#2 v2.wav", 51, 51, 51, 64, 127 },
                { "Cello F#2.wav", 54, 54, 54, 1, 127 } } },
            { { "--map=files", "Harp" },
              harp,
              { { "one.wav", 60, 0, 63, 1, 127 }, { "two.aif", 67, 64, 127, 1, 127 } } },
            { { "--map=auto", "Mixed" },
              mixed,
              { { "Low C4.wav", 40, 0, 56, 1, 127 }, { "High C5.wav", 72, 57, 127, 1, 127 } } },
        },
        temp.get());

    // The default order mode still gives the window's bytes for the same folder.
    ASSERT_EQ (runBatchProcess ({ "Cello" }, temp.get()).status, 0);
    const auto byWindow = temp.makeFolder ("window").getChildFile ("Cello");
    ASSERT_TRUE (cello.copyDirectoryTo (byWindow));
    ASSERT_EQ (createPresetFile (byWindow, 60, presetTemplateText).kind, FolderOutcome::Kind::written);
    EXPECT_EQ (readBytes (getPresetFileFor (cello)), readBytes (getPresetFileFor (byWindow)));
}

TEST (Batch, AFolderThatCannotBeMappedKeepsItsOldPresetAndNamesEveryFile)
{
    using namespace SampleFileBytes;
    ScopedTempFolder temp;

    const auto broken = temp.makeFolder ("Broken");
    writePlainSamples (broken, { "a C4.wav", "b C4.wav", "c.wav", "d C4 D4.wav", "e D4 v1.wav", "g D4.wav" });
    const auto oldPreset = getPresetFileFor (broken);
    ASSERT_TRUE (oldPreset.replaceWithText ("old preset\n"));

    const auto hostile = temp.makeFolder ("Hostile");
    createFiles (hostile, { "empty.wav" });
    writeSample (hostile.getChildFile ("garbage.wav"), std::string (64, 'x'));
    writeSample (hostile.getChildFile ("good.wav"), wavWithNote (60));
    writeSample (hostile.getChildFile ("plain.aif"), aiffFile ({ aiffCommonChunk (2), aiffSoundChunk (2) }));

    const auto good = temp.makeFolder ("Good");
    writePlainSamples (good, { "x C4.wav" });

    const auto name = [] (const juce::File& folder, const char* file)
    { return "sorvane-batch: " + path (folder) + "/" + file + ": "; };

    auto run = runBatchProcess ({ "--map=names", "Broken", "Good" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.out,
               path (getPresetFileFor (good)) + ": 1 sample\n"
                   + "1 preset written, 0 folders without samples, 1 failure\n");
    EXPECT_EQ (run.err,
               name (broken, "b C4.wav") + "same note C4 (60) as a C4.wav, and neither name gives a velocity layer\n"
                   + name (broken, "c.wav") + "no note in the name\n" + name (broken, "d C4 D4.wav")
                   + "two different notes in the name (C4 and D4)\n" + name (broken, "g D4.wav")
                   + "no velocity layer in the name, but e D4 v1.wav on the same note D4 (62) has one (v1)\n");
    EXPECT_EQ (readBytes (oldPreset), "old preset\r\n");

    for (auto* mode : { "--map=files", "--map=auto" })
    {
        run = runBatchProcess ({ mode, "--dry-run", "Hostile" }, temp.get());
        EXPECT_EQ (run.status, 1);
        EXPECT_EQ (run.out, "") << mode;
        EXPECT_EQ (run.err,
                   name (hostile, "empty.wav") + "not a WAV or AIFF file that can be read\n"
                       + name (hostile, "garbage.wav") + "not a WAV or AIFF file that can be read\n"
                       + name (hostile, "plain.aif")
                       + (std::string (mode) == "--map=files" ? "no note in the file (no smpl or inst chunk)\n"
                                                              : "no note in the file or in its name\n"))
            << mode;
    }

    EXPECT_FALSE (getPresetFileFor (hostile).exists());
}

namespace
{
    SampleEntry line (const char* name,
                      int root,
                      int lo,
                      int hi,
                      int tuning = 0,
                      std::optional<SampleLoop> loop = {},
                      int seqPosition = 0,
                      int pan = 0,
                      int seqLength = 0)
    {
        SampleEntry entry { juce::String::fromUTF8 (name), root, lo, hi, 1, 127 };
        entry.tuningCents = tuning;
        entry.loop = loop;
        entry.seqPosition = seqPosition;
        entry.seqLength = seqLength;
        entry.pan = pan;
        return entry;
    }

    SampleEntry loopOff (SampleEntry entry)
    {
        entry.loopOff = true;
        return entry;
    }
} // namespace

TEST (Batch, MappedInstrumentsPlayAsTheyWereRecorded)
{
    using namespace SampleFileBytes;
    ScopedTempFolder temp;

    // Loops and tuning from the files: a WAV a quarter of a semitone sharp looping frames 10 to
    // 90, and an AIFF 12 cents flat whose sustain loop runs from marker 5 to the frame before 50.
    const auto strings = temp.makeFolder ("Strings");
    writeSample (
        strings.getChildFile ("Strings C3.wav"),
        wavFile ({ wavFormatChunk(), wavDataChunk (100), wavSamplerChunk (48, 0x40000000u, { { 0, 10, 90 } }) }));
    writeSample (strings.getChildFile ("Strings C4.aif"),
                 aiffFile ({ aiffCommonChunk (100),
                             aiffSoundChunk (100),
                             aiffMarkerChunk ({ { 2, 50 }, { 1, 5 } }),
                             aiffInstrumentChunk (60, 12, 1, 1, 2) }));

    const auto drums = temp.makeFolder ("Drums");
    writePlainSamples (drums,
                       { "Kick C1 rr2.wav",
                         "Kick C1 rr1.wav",
                         "Kick C1 rr3.wav",
                         "Snare D1 rr1.wav",
                         "Snare D1 rr2.wav",
                         "Hat F#1.wav" });

    const auto piano = temp.makeFolder ("Piano");
    writePlainSamples (piano, { "Piano C4 L.wav", "Piano C4 R.wav", "Piano_E4_R.wav", "Piano_E4_L.wav" });

    const auto harp = temp.makeFolder ("Harp");
    writePlainSamples (harp, { "Harp C5.wav", juce::String::fromUTF8 ("Harp G\u266f5.wav") });

    expectMappedPresets (
        {
            { { "--map=files", "Strings" },
              strings,
              { line ("Strings C3.wav", 48, 0, 54, -25, SampleLoop { 10, 90 }),
                line ("Strings C4.aif", 60, 55, 127, 12, SampleLoop { 5, 49 }) } },
            { { "--map=names", "Strings" },
              strings,
              { line ("Strings C3.wav", 48, 0, 54, -25, SampleLoop { 10, 90 }),
                line ("Strings C4.aif", 60, 55, 127, 12, SampleLoop { 5, 49 }) } },
            { { "--map=auto", "--no-loops", "Strings" },
              strings,
              // The files' loops are turned off, so that no player takes them from the files' markers.
              { loopOff (line ("Strings C3.wav", 48, 0, 54, -25)),
                loopOff (line ("Strings C4.aif", 60, 55, 127, 12)) } },
            // The names count middle C as C3 here, so the chunks' roots are not the names' and their
            // tuning is left out; the loops still belong to the files.
            { { "--map=names", "--middle-c=C3", "Strings" },
              strings,
              { line ("Strings C3.wav", 60, 0, 66, 0, SampleLoop { 10, 90 }),
                line ("Strings C4.aif", 72, 67, 127, 0, SampleLoop { 5, 49 }) } },
            { { "--map=names", "Drums" },
              drums,
              // Each note cycles through its own takes: the kick's three, the snare's two.
              { line ("Kick C1 rr1.wav", 24, 0, 25, 0, {}, 1, 0, 3),
                line ("Kick C1 rr2.wav", 24, 0, 25, 0, {}, 2, 0, 3),
                line ("Kick C1 rr3.wav", 24, 0, 25, 0, {}, 3, 0, 3),
                line ("Snare D1 rr1.wav", 26, 26, 28, 0, {}, 1, 0, 2),
                line ("Snare D1 rr2.wav", 26, 26, 28, 0, {}, 2, 0, 2),
                line ("Hat F#1.wav", 30, 29, 127) } },
            { { "--map=names", "Piano" },
              piano,
              { line ("Piano C4 L.wav", 60, 0, 62, 0, {}, 0, -100),
                line ("Piano C4 R.wav", 60, 0, 62, 0, {}, 0, 100),
                line ("Piano_E4_L.wav", 64, 63, 127, 0, {}, 0, -100),
                line ("Piano_E4_R.wav", 64, 63, 127, 0, {}, 0, 100) } },
            { { "--map=names", "--middle-c=C5", "Harp" },
              harp,
              { line ("Harp C5.wav", 60, 0, 64), line ("Harp G\u266f5.wav", 68, 65, 127) } },
        },
        temp.get());

    // What the lines add is shown by a dry run.
    const auto run = runBatchProcess ({ "--map=files", "--dry-run", "Strings" }, temp.get());
    EXPECT_EQ (
        run.out,
        path (getPresetFileFor (strings)) + ": 2 samples\n"
            + "  keys 0-54 (C-1 to F#3), root 48 (C3), velocity 1-127, tuning -0.25, loop 10-90: Strings C3.wav\n"
            + "  keys 55-127 (G3 to G9), root 60 (C4), velocity 1-127, tuning 0.12, loop 5-49: Strings C4.aif\n");

    const auto drumsRun = runBatchProcess ({ "--map=names", "--dry-run", "--no-spread", "Piano", "Drums" }, temp.get());
    EXPECT_NE (drumsRun.out.find ("  keys 60-60 (C4 to C4), root 60 (C4), velocity 1-127, left: Piano C4 L.wav\n"),
               std::string::npos)
        << drumsRun.out;
    EXPECT_NE (drumsRun.out.find (
                   "  keys 26-26 (D1 to D1), root 26 (D1), velocity 1-127, round robin 2 of 2: Snare D1 rr2.wav\n"),
               std::string::npos)
        << drumsRun.out;
}

TEST (Batch, AnInstrumentThatCannotPlayAsRecordedKeepsItsOldPreset)
{
    using namespace SampleFileBytes;
    ScopedTempFolder temp;

    const auto broken = temp.makeFolder ("Broken");
    writePlainSamples (broken, { "Piano C4 L.wav", "Kick C1 rr1.wav", "Kick C1 rr01.wav", "notes.wav" });
    writeSample (broken.getChildFile ("Pad D4.wav"),
                 wavFile ({ wavFormatChunk(), wavDataChunk (10), wavSamplerChunk (62, 0, { { 0, 5, 10 } }) }));
    writeSample (broken.getChildFile ("Split.wav"),
                 wavFile ({ wavFormatChunk(), wavDataChunk (10), wavSamplerChunk (62), wavInstrumentChunk (64) }));
    createFiles (broken, { "Empty E4.wav" });
    // Cut off inside its audio, as an interrupted copy leaves a file: 56 of its 200 bytes.
    writeSample (broken.getChildFile ("Cut F4.wav"),
                 wavFile ({ wavFormatChunk(), wavDataChunk (100), wavSamplerChunk (65) }).substr (0, 100));
    const auto oldPreset = getPresetFileFor (broken);
    ASSERT_TRUE (oldPreset.replaceWithText ("old preset\n"));

    const auto name = [&broken] (const char* file) { return "sorvane-batch: " + path (broken) + "/" + file + ": "; };

    for (auto* mode : { "--map=names", "--map=auto" })
    {
        const auto run = runBatchProcess ({ mode, "Broken" }, temp.get());
        EXPECT_EQ (run.status, 1) << mode;
        EXPECT_EQ (run.out, "") << mode;
        const auto splitProblem = "its smpl chunk gives the root D4 (62) and its inst chunk E4 (64)\n";
        EXPECT_EQ (run.err,
                   name ("Cut F4.wav") + "its audio runs past the end of the file: only 56 of its 200 bytes are there\n"
                       + name ("Empty E4.wav") + "not a WAV or AIFF file that can be read\n" + name ("Kick C1 rr1.wav")
                       + "same note C1 (24) and round-robin take 1 as Kick C1 rr01.wav\n" + name ("Pad D4.wav")
                       + "its loop ends at frame 10, past the end of its audio (10 frames)\n" + name ("Piano C4 L.wav")
                       + "the left half of a stereo pair, but no right half on the same note C4 (60)\n"
                       + name ("Split.wav") + splitProblem + name ("notes.wav")
                       + (std::string (mode) == "--map=names" ? "no note in the name\n"
                                                              : "no note in the file or in its name\n"))
            << mode;
        EXPECT_EQ (readBytes (oldPreset), "old preset\r\n") << mode;
    }

    // A loop of a kind that cannot be kept is left out with a word, and the folder gets its preset.
    const auto pad = temp.makeFolder ("Pad");
    writeSample (pad.getChildFile ("Pad C4.wav"),
                 wavFile ({ wavFormatChunk(), wavDataChunk (10), wavSamplerChunk (60, 0, { { 2, 1, 8 } }) }));
    const auto run = runBatchProcess ({ "--map=files", "Pad" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err,
               "sorvane-batch: " + path (pad)
                   + "/Pad C4.wav: its loop is a backward loop, left out: only forward loops are kept\n");
    EXPECT_EQ (readBytes (getPresetFileFor (pad)), presetBytes ({ loopOff (line ("Pad C4.wav", 60, 0, 127)) }));
    EXPECT_NE (readBytes (getPresetFileFor (pad)).find ("path= \"Pad C4.wav\" loopEnabled= \"false\""),
               std::string::npos);
}

TEST (Batch, MiddleCAutoReadsEachFolderAsItsAudioBearsOut)
{
    using namespace SynthesisedSounds;
    ScopedTempFolder temp;
    const auto library = temp.makeFolder ("Library");

    const auto toneFile = [] (const juce::File& file, double midi)
    {
        Tone tone;
        tone.midi = midi;
        tone.seconds = 0.6;
        writeSample (file, toWavFile (synthesise (tone)));
    };

    // Three folders, each in its own convention, sounding middle C and the G above it; and a kit
    // of noises that nothing can be heard in.
    const std::pair<const char*, int> conventions[] = { { "Celesta", 3 }, { "Harp", 4 }, { "Organ", 5 } };

    for (auto [name, octave] : conventions)
    {
        const auto folder = library.getChildFile (name);
        ASSERT_TRUE (folder.createDirectory());
        toneFile (folder.getChildFile (juce::String (name) + " C" + juce::String (octave) + ".wav"), 60);
        toneFile (folder.getChildFile (juce::String (name) + " G" + juce::String (octave) + ".wav"), 67);
    }

    const auto kit = library.getChildFile ("Kit");
    ASSERT_TRUE (kit.createDirectory());
    writeSample (kit.getChildFile ("Hit C4.wav"), toWavFile (noise (0.4, 0.3, 0.2)));

    const auto run =
        runBatchProcess ({ "--map=names", "--middle-c=auto", "--recursive", "--dry-run", "Library" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    const auto line = [&library] (const char* folder, const juce::String& words)
    { return "sorvane-batch: " + path (library.getChildFile (folder)) + ": " + words.toStdString() + "\n"; };
    EXPECT_EQ (run.err,
               line ("Celesta", "the names here count middle C as C3, as their audio bears out")
                   + line ("Harp", "the names here count middle C as C4, as their audio bears out")
                   + line ("Kit",
                           "no sample here has a clear pitch, as in a drum kit: --map=drums puts each on its General "
                           "MIDI key")
                   + line ("Kit", "nothing heard here tells how the names count middle C: read as C4")
                   + line ("Organ", "the names here count middle C as C5, as their audio bears out"));

    // Every folder's roots are the notes its samples sound, named in its own convention.
    for (auto [name, octave] : conventions)
        EXPECT_NE (run.out.find ("root 60 (C" + std::to_string (octave) + "), velocity 1-127: " + name + " C"
                                 + std::to_string (octave) + ".wav"),
                   std::string::npos)
            << name << "\n"
            << run.out;
}

TEST (Batch, ADrumKitGoesOnItsGeneralMidiKeysByDrumsOrAuto)
{
    using namespace SynthesisedSounds;
    ScopedTempFolder temp;
    const auto kit = temp.makeFolder ("Kit");

    // Hits without a pitch, named as kits are: takes by number, layers by loudness.
    const char* const names[] = { "BD_01.wav", "BD_02.wav", "Snare-Hard.wav", "Snare-Soft.wav", "Hat Closed.wav" };

    for (std::uint32_t i = 0; i < std::size (names); ++i)
        writeSample (kit.getChildFile (names[i]), toWavFile (noise (0.3, 0.4, 0.15, i + 1)));

    const std::vector<SampleEntry> expected {
        line ("BD_01.wav", 36, 36, 36, 0, {}, 1, 0, 2),
        line ("BD_02.wav", 36, 36, 36, 0, {}, 2, 0, 2),
        []
        {
            auto soft = line ("Snare-Soft.wav", 38, 38, 38);
            soft.hiVel = 63;
            return soft;
        }(),
        []
        {
            auto hard = line ("Snare-Hard.wav", 38, 38, 38);
            hard.loVel = 64;
            return hard;
        }(),
        line ("Hat Closed.wav", 42, 42, 42),
    };

    const auto drums = runBatchProcess ({ "--map=drums", "Kit" }, temp.get());
    EXPECT_EQ (drums.status, 0) << drums.err;
    EXPECT_EQ (drums.err, "");
    EXPECT_EQ (readBytes (getPresetFileFor (kit)), presetBytes (expected));

    ASSERT_TRUE (getPresetFileFor (kit).deleteFile());
    const auto automatic = runBatchProcess ({ "--map=auto", "Kit" }, temp.get());
    EXPECT_EQ (automatic.status, 0) << automatic.err;
    EXPECT_EQ (automatic.err,
               "sorvane-batch: " + path (kit)
                   + ": no sample here has a clear pitch: mapped as a drum kit, each on its General MIDI key "
                     "(--map=drums)\n");
    EXPECT_EQ (readBytes (getPresetFileFor (kit)), presetBytes (expected));

    // The names mode maps the numbers as it reads them, and says what the folder looks like.
    const auto named = runBatchProcess ({ "--map=names", "--dry-run", "Kit" }, temp.get());
    EXPECT_NE (named.err.find ("no sample here has a clear pitch, as in a drum kit: --map=drums puts each on its "
                               "General MIDI key\n"),
               std::string::npos)
        << named.err;
}

TEST (Batch, TheAudioIsTheArbiterOfEveryRoot)
{
    using namespace SynthesisedSounds;
    ScopedTempFolder temp;

    const auto toneFile = [] (const juce::File& file, double midi)
    {
        Tone tone;
        tone.midi = midi;
        tone.seconds = 0.6;
        writeSample (file, toWavFile (synthesise (tone)));
    };

    // Names that count middle C as C5: read as scientific pitch, every root is an octave high.
    const auto harp = temp.makeFolder ("Harp");
    toneFile (harp.getChildFile ("Harp C5.wav"), 60);
    toneFile (harp.getChildFile ("Harp G5.wav"), 67);
    toneFile (harp.getChildFile ("Harp E6.wav"), 76);
    writePlainSamples (harp, { "Harp knock C6.wav" }); // no pitch: neither checked nor named
    const auto oldPreset = getPresetFileFor (harp);
    ASSERT_TRUE (oldPreset.replaceWithText ("old preset\n"));

    const auto name = [] (const juce::File& folder, const char* file)
    { return "sorvane-batch: " + path (folder) + "/" + file + ": "; };

    auto run = runBatchProcess ({ "--map=names", "Harp" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (
        run.err,
        name (harp, "Harp C5.wav") + "its root is C5 (72), from its name, but it sounds C4 (60)\n"
            + name (harp, "Harp E6.wav") + "its root is E6 (88), from its name, but it sounds E5 (76)\n"
            + name (harp, "Harp G5.wav") + "its root is G5 (79), from its name, but it sounds G4 (67)\n"
            + "sorvane-batch: " + path (harp)
            + ": all 3 samples whose roots their audio refutes sound 1 octave lower than their roots: the names here count middle C as C5: --middle-c=C5\n"
            + "sorvane-batch: " + path (harp)
            + ": the pitch check refuses 3 roots: --no-pitch-check keeps the notes the names and files give\n");
    EXPECT_EQ (readBytes (oldPreset), "old preset\r\n");

    // With the setting it names, or trusted without listening, the folder gets its preset.
    run = runBatchProcess ({ "--map=names", "--middle-c=C5", "Harp" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    run = runBatchProcess ({ "--map=names", "--no-pitch-check", "Harp" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;

    // One sample renamed by hand, and a chunk that gives a default root: both named, no hint.
    const auto cello = temp.makeFolder ("Cello");
    toneFile (cello.getChildFile ("Cello C2.wav"), 36);
    toneFile (cello.getChildFile ("Cello E2.wav"), 41);
    {
        using namespace SampleFileBytes;
        auto bytes = toWavFile (synthesise (
            []
            {
                Tone t;
                t.midi = 43;
                t.seconds = 0.6;
                return t;
            }()));
        bytes += wavSamplerChunk (60);
        writeSample (cello.getChildFile ("Cello G2.wav"), wavFile ({ bytes.substr (12) }));

        // A recording 8 cents flat of A2 that its chunk rightly gives as G#2 and 92 cents up.
        bytes = toWavFile (synthesise (
            []
            {
                Tone t;
                t.midi = 44.92;
                t.seconds = 0.6;
                return t;
            }()));
        bytes += wavSamplerChunk (44, 3951369912u, {});
        writeSample (cello.getChildFile ("Cello A2.wav"), wavFile ({ bytes.substr (12) }));
    }

    run = runBatchProcess ({ "--map=auto", "Cello" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.err,
               name (cello, "Cello E2.wav") + "its root is E2 (40), from its name, but it sounds F2 (41)\n"
                   + name (cello, "Cello G2.wav") + "its root is C4 (60), from its chunk, but it sounds G2 (43)\n"
                   + "sorvane-batch: " + path (cello)
                   + ": the pitch check refuses 2 roots: --no-pitch-check keeps the notes the names and files give\n");

    // The pitch mode maps by the audio alone, tuning each sample by how far off it sounds.
    const auto hums = temp.makeFolder ("Hums");
    toneFile (hums.getChildFile ("take 1.wav"), 55.3);
    toneFile (hums.getChildFile ("take 2.wav"), 62);
    writePlainSamples (hums, { "silence.wav" });
    run = runBatchProcess ({ "--map=pitch", "Hums" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.err, name (hums, "silence.wav") + "no clear pitch\n");
    ASSERT_TRUE (hums.getChildFile ("silence.wav").deleteFile());
    run = runBatchProcess ({ "--map=pitch", "--dry-run", "Hums" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out,
               path (getPresetFileFor (hums)) + ": 2 samples\n"
                   + "  keys 0-58 (C-1 to A#3), root 55 (G3), velocity 1-127, tuning -0.30: take 1.wav\n"
                   + "  keys 59-127 (B3 to G9), root 62 (D4), velocity 1-127: take 2.wav\n");
}

TEST (Batch, EveryKeyPlaysInTuneByItsFileOrElseByItsAudio)
{
    using namespace SynthesisedSounds;
    ScopedTempFolder temp;

    const auto tone = [] (double midi, double evenPartials = 1.0)
    {
        Tone t;
        t.midi = midi;
        t.seconds = 0.6;
        t.evenPartials = evenPartials;
        return toWavFile (synthesise (t));
    };

    const auto name = [] (const juce::File& folder, const char* file)
    { return "sorvane-batch: " + path (folder) + "/" + file + ": "; };

    // A choir named by note, 23 cents flat, and a stereo pair whose left half is 8 cents flatter
    // than its right: the halves get the tuning of the two together.
    const auto choir = temp.makeFolder ("Choir");
    writeSample (choir.getChildFile ("Choir C4.wav"), tone (59.77));
    writeSample (choir.getChildFile ("Choir E4 L.wav"), tone (63.90));
    writeSample (choir.getChildFile ("Choir E4 R.wav"), tone (63.98));

    auto run = runBatchProcess ({ "--map=names", "--dry-run", "Choir" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    const auto tuned = " cents, as its audio sounds (--no-pitch-tuning leaves it as it is)\n";
    EXPECT_EQ (run.err,
               name (choir, "Choir C4.wav") + "tuned +23" + tuned + name (choir, "Choir E4 L.wav") + "tuned +6" + tuned
                   + name (choir, "Choir E4 R.wav") + "tuned +6" + tuned);
    EXPECT_EQ (run.out,
               path (getPresetFileFor (choir)) + ": 3 samples\n"
                   + "  keys 0-62 (C-1 to D4), root 60 (C4), velocity 1-127, tuning 0.23: Choir C4.wav\n"
                   + "  keys 63-127 (D#4 to G9), root 64 (E4), velocity 1-127, tuning 0.06, left: Choir E4 L.wav\n"
                   + "  keys 63-127 (D#4 to G9), root 64 (E4), velocity 1-127, tuning 0.06, right: Choir E4 R.wav\n");

    // Written, the words are left out and the tunings go in; --no-pitch-tuning leaves them out.
    run = runBatchProcess ({ "--map=names", "Choir" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "");
    const auto preset = readBytes (getPresetFileFor (choir));
    EXPECT_NE (preset.find ("rootNote= \"60\" path= \"Choir C4.wav\" tuning= \"0.23\""), std::string::npos) << preset;
    EXPECT_NE (preset.find ("path= \"Choir E4 L.wav\" tuning= \"0.06\" pan= \"-100\""), std::string::npos) << preset;
    EXPECT_NE (preset.find ("path= \"Choir E4 R.wav\" tuning= \"0.06\" pan= \"100\""), std::string::npos) << preset;
    run = runBatchProcess ({ "--map=names", "--no-pitch-tuning", "Choir" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (readBytes (getPresetFileFor (choir)).find ("tuning= "), std::string::npos);

    // An organ's 16-foot stop drawn with its 8-foot, on the key its chunk gives, an octave above
    // what it sounds: kept, with a word. A flute whose chunk gives the same is refused.
    using namespace SampleFileBytes;
    const auto organ = temp.makeFolder ("Organ");
    writeSample (organ.getChildFile ("Principal.wav"),
                 wavFile ({ (tone (48, 3.0) + wavSamplerChunk (60)).substr (12) }));
    run = runBatchProcess ({ "--map=files", "Organ" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err,
               name (organ, "Principal.wav")
                   + "its root C4 (60), from its chunk, sounds C3 (48): kept, as its audio bears out the octave above "
                     "too (an organ's 16-foot stop)\n");
    EXPECT_NE (readBytes (getPresetFileFor (organ)).find ("rootNote= \"60\" path= \"Principal.wav\""),
               std::string::npos);

    const auto flute = temp.makeFolder ("Flute");
    writeSample (flute.getChildFile ("Flute.wav"), wavFile ({ (tone (48) + wavSamplerChunk (60)).substr (12) }));
    run = runBatchProcess ({ "--map=files", "Flute" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.err,
               name (flute, "Flute.wav") + "its root is C4 (60), from its chunk, but it sounds C3 (48)\n"
                   + "sorvane-batch: " + path (flute)
                   + ": the pitch check refuses 1 root: --no-pitch-check keeps the notes the names and files give\n");
}

TEST (Batch, FlacFoldersMapByTheirNamesChunksAndAudioAndTheOrderModeLeavesThemOut)
{
    using namespace SynthesisedSounds;
    ScopedTempFolder temp;

    const auto tone = [] (double midi)
    {
        Tone t;
        t.midi = midi;
        t.seconds = 0.6;
        return synthesise (t);
    };

    // FLAC beside WAV, by name and by the audio, which checks the names' roots.
    const auto winds = temp.makeFolder ("Winds");
    writeSample (winds.getChildFile ("Flute C4.flac"), toFlacFile (tone (60)));
    writeSample (winds.getChildFile ("Flute E4.wav"), toWavFile (tone (64)));
    writeSample (winds.getChildFile ("Flute G4.flac"), toFlacFile (tone (67)));

    // A smpl chunk kept in a "riff" block, as flac --keep-foreign-metadata keeps it: its root,
    // tuning and loop.
    const auto organ = temp.makeFolder ("Organ");
    for (auto [name, note, fraction] : { std::tuple { "Organ A.flac", 55, 0u }, { "Organ B.flac", 67, 0x40000000u } })
        writeSample (organ.getChildFile (name),
                     toFlacFile (tone (note),
                                 { SampleFileBytes::flacRiffBlock (SampleFileBytes::wavSamplerChunk (
                                     (unsigned) note, fraction, { { 0, 100, 20000 } })) }));

    const std::vector<SampleEntry> byName { line ("Flute C4.flac", 60, 0, 62),
                                            line ("Flute E4.wav", 64, 63, 65),
                                            line ("Flute G4.flac", 67, 66, 127) };
    expectMappedPresets ({ { { "--map=names", "Winds" }, winds, byName },
                           { { "--map=pitch", "Winds" }, winds, byName },
                           { { "--map=files", "--no-pitch-check", "Organ" },
                             organ,
                             { line ("Organ A.flac", 55, 0, 61, 0, SampleLoop { 100, 20000 }),
                               line ("Organ B.flac", 67, 62, 127, -25, SampleLoop { 100, 20000 }) } } },
                         temp.get());

    // Heard, the loops (which wrap anywhere in the tones) are named as clicking, and kept.
    auto heard = runBatchProcess ({ "--map=files", "Organ" }, temp.get());
    EXPECT_EQ (heard.status, 0) << heard.err;
    juce::StringArray notices;
    notices.addLines (juce::String (heard.err).trimEnd());
    ASSERT_EQ (notices.size(), 2) << heard.err;

    for (int i = 0; i < notices.size(); ++i)
        EXPECT_TRUE (notices[i].startsWith ("sorvane-batch: " + path (organ) + (i == 0 ? "/Organ A" : "/Organ B")
                                            + ".flac: its loop clicks where it wraps"))
            << notices[i];

    // A FLAC file whose name the audio refutes is named as a WAV file would be.
    const auto horn = temp.makeFolder ("Horn");
    writeSample (horn.getChildFile ("Horn C4.flac"), toFlacFile (tone (67)));
    auto run = runBatchProcess ({ "--map=names", "Horn" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.err,
               "sorvane-batch: " + path (horn)
                   + "/Horn C4.flac: its root is C4 (60), from its name, but it sounds G4 (67)\n"
                   + "sorvane-batch: " + path (horn)
                   + ": the pitch check refuses 1 root: --no-pitch-check keeps the notes the names and files give\n");

    // The order mode maps WAV and AIFF alone, byte for byte as the window does.
    run = runBatchProcess ({ "Winds" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, path (getPresetFileFor (winds)) + ": 1 sample\n");
    const auto byWindow = temp.makeFolder ("window").getChildFile ("Winds");
    ASSERT_TRUE (winds.copyDirectoryTo (byWindow));
    ASSERT_EQ (createPresetFile (byWindow, 60, presetTemplateText).kind, FolderOutcome::Kind::written);
    EXPECT_EQ (readBytes (getPresetFileFor (winds)), readBytes (getPresetFileFor (byWindow)));

    run = runBatchProcess ({ "Organ" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.err, "sorvane-batch: " + path (organ) + ": no WAV or AIFF files\n");
    // Where FLAC files are read, an empty folder is said to hold none of them either.
    const auto empty = temp.makeFolder ("Empty");
    run = runBatchProcess ({ "--map=files", "Empty" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.err, "sorvane-batch: " + path (empty) + ": no WAV, AIFF or FLAC files\n");
    run = runBatchProcess ({ "--map=files", "--recursive", "Empty" }, temp.get());
    EXPECT_EQ (run.err,
               "sorvane-batch: " + path (empty) + ": no WAV, AIFF or FLAC files in it or in any folder below it\n");
}

TEST (Batch, ListeningToTheAudioOpensEachSampleOnce)
{
    using namespace SynthesisedSounds;
    ScopedTempFolder temp;
    const auto cello = temp.makeFolder ("Cello");

    for (auto [name, midi] : { std::pair { "Cello C2.wav", 36 }, { "Cello D2.wav", 38 }, { "Cello E2.wav", 40 } })
    {
        Tone tone;
        tone.midi = midi;
        tone.seconds = 0.6;
        writeSample (cello.getChildFile (name), toWavFile (synthesise (tone)));
    }

    // The chunks and the audio come from one read of each file, whether the audio checks the
    // roots or gives them.
    const auto countOpens = [&] (const std::vector<std::string>& arguments)
    {
        FaultLog log;
        const auto run = runWithFaults (arguments, temp.get(), cello, "", &log);
        EXPECT_EQ (run.status, 0) << run.err;
        int opens = 0;

        for (auto& [call, count] : log.counts)
            opens += call.rfind ("open", 0) == 0 && call != "opendir" ? count : 0;

        return opens;
    };

    EXPECT_EQ (countOpens ({ "--map=names", "--no-pitch-check", "--dry-run", "Cello" }), 3);
    EXPECT_EQ (countOpens ({ "--map=names", "--dry-run", "Cello" }), 3);
    EXPECT_EQ (countOpens ({ "--map=pitch", "--dry-run", "Cello" }), 3);
}

TEST (Batch, ALongRunOnATerminalShowsItsProgressAndClearsIt)
{
    ScopedTempFolder temp;

    // A sample that is a named pipe holds the run until the test writes into it, so that the
    // run lasts past the second after which the progress shows.
    const auto held = temp.makeFolder ("Held");
    const auto pipe = path (held.getChildFile ("Hold C4.wav"));
    ASSERT_EQ (::mkfifo (pipe.c_str(), 0644), 0);
    writePlainSamples (temp.makeFolder ("Free"), { "Free D4.wav" });

    const auto feedThePipeLater = [&pipe]
    {
        return std::thread (
            [&pipe]
            {
                const auto bytes =
                    SampleFileBytes::wavFile ({ SampleFileBytes::wavFormatChunk(), SampleFileBytes::wavDataChunk (3) });

                // Waits for the program to open the pipe, for at most twenty seconds
                // (a program under the sanitizers on a busy machine can take a while
                // to start), then holds its read for a second and a half of the run's
                // own time.
                for (int attempt = 0; attempt < 2000; ++attempt)
                {
                    if (const auto fd = ::open (pipe.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    {
                        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
                        ::fcntl (fd, F_SETFL, 0);
                        [[maybe_unused]] const auto written = ::write (fd, bytes.data(), bytes.size());
                        ::close (fd);
                        return;
                    }

                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                }
            });
    };

    auto writer = feedThePipeLater();
    // Run on a terminal of script(1)'s, which hands on both outputs as the terminal showed them.
    const auto command = std::string (SORVANE_BATCH_PROGRAM) + " --map=names --no-pitch-check Held Free";
    const auto run = runBatchProcess ({ "-qec", command, "/dev/null" }, temp.get(), false, {}, "/usr/bin/script");
    writer.join();

    // The line moves with each sample read: the held one is done while its folder is not. The
    // seconds are those the run has taken, one or more.
    const std::string lineStart = "\rsorvane-batch: 0/2 folders, 1/2 samples, ";
    const auto shownAt = run.out.find (lineStart);
    ASSERT_NE (shownAt, std::string::npos) << run.out;
    const auto secondsEnd = run.out.find (" s", shownAt + lineStart.size());
    ASSERT_NE (secondsEnd, std::string::npos) << run.out;
    const auto seconds = run.out.substr (shownAt + lineStart.size(), secondsEnd - shownAt - lineStart.size());
    EXPECT_TRUE (! seconds.empty() && seconds.find_first_not_of ("0123456789") == std::string::npos && seconds != "0")
        << "the time shown is '" << seconds << "': " << run.out;
    const auto lineLength = secondsEnd + 2 - shownAt;
    EXPECT_NE (run.out.find ("\r" + std::string (lineLength - 1, ' ') + "\r", shownAt), std::string::npos)
        << "the line was not cleared: " << run.out;
    EXPECT_NE (run.out.find ("Free.dspreset: 1 sample"), std::string::npos) << run.out;

    // Never with --quiet, and never where standard error is not a terminal.
    writer = feedThePipeLater();
    const auto quiet =
        runBatchProcess ({ "-qec",
                           std::string (SORVANE_BATCH_PROGRAM) + " --quiet --map=names --no-pitch-check Held Free",
                           "/dev/null" },
                         temp.get(),
                         false,
                         {},
                         "/usr/bin/script");
    writer.join();
    EXPECT_EQ (quiet.out.find ("folders,"), std::string::npos) << quiet.out;
}

TEST (Batch, DryRunShowsTheMapAndWritesNothing)
{
    ScopedTempFolder temp;
    const auto cello = temp.makeFolder ("Cello");
    // With the companion files a FAT drive gets from macOS, which name a note but hold no audio.
    writePlainSamples (cello, { "Cello C2 pp.wav", "Cello C2 f.wav", "Cello A#4.wav" });
    createFiles (cello, { "._Cello A#4.wav" });
    const auto before = snapshot (temp.get());

    const auto run = runBatchProcess ({ "--map=names", "--dry-run", "Cello" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out,
               path (getPresetFileFor (cello)) + ": 3 samples\n"
                   + "  keys 0-53 (C-1 to F3), root 36 (C2), velocity 1-63: Cello C2 pp.wav\n"
                   + "  keys 0-53 (C-1 to F3), root 36 (C2), velocity 64-127: Cello C2 f.wav\n"
                   + "  keys 54-127 (F#3 to G9), root 70 (A#4), velocity 1-127: Cello A#4.wav\n"
                   + "  skipped, a macOS companion file: ._Cello A#4.wav\n");
    EXPECT_EQ (snapshot (temp.get()), before);
}

TEST (Batch, NamesThatAreNotUtf8AreShownByTheirBytesAndSkipped)
{
    ScopedTempFolder temp;
    const auto library = temp.makeFolder ("Library");
    createFiles (library, { "a.wav" });
    ASSERT_EQ (::mkdir ((path (library) + "/caf\xc3\xa9 \xff\xc3").c_str(), 0755), 0);

    const auto run = runBatchProcess ({ "--recursive", "Library", "bad\xe9" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.err,
               "sorvane-batch: " + path (library)
                   + "/caf\xc3\xa9 \\xFF\\xC3: the name is not valid UTF-8, so the folder was skipped\n"
                   + "sorvane-batch: bad\\xE9: the name is not valid UTF-8\n");
    EXPECT_EQ (run.out,
               path (library) + "/Library.dspreset: 1 sample\n"
                   + "1 preset written, 0 folders without samples, 2 failures\n");
}

TEST (Batch, AFolderReadThatFailsPartWayIsAFailedFolderThatKeepsItsPreset)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    createFiles (piano, { "d.wav", "a.wav", "c.wav", "b.wav" });
    const auto preset = piano.getChildFile ("Piano.dspreset");
    ASSERT_TRUE (preset.replaceWithText ("old preset\n"));

    // A clean run first, to count the reads: ".", "..", the samples, the preset and the end.
    FaultLog clean;
    const auto cleanRun = runWithFaults ({ "--dry-run", "Piano" }, temp.get(), piano, "", &clean);
    ASSERT_EQ (cleanRun.status, 0) << cleanRun.err;
    const auto numReads = clean.counts["readdir"];
    ASSERT_EQ (numReads, 8) << "the fault library did not see the folder's reads";

    for (int failing = 1; failing <= numReads; ++failing)
    {
        const auto fault = "readdir:" + std::to_string (failing) + ":EIO";
        FaultLog log;
        const auto run = runWithFaults ({ "Piano" }, temp.get(), piano, fault, &log);

        EXPECT_EQ (log.injected, std::vector<std::string> { fault });
        EXPECT_EQ (run.status, 1) << fault << ": " << run.err;
        EXPECT_EQ (run.out, "") << fault;
        EXPECT_EQ (run.err, "sorvane-batch: " + path (piano) + ": cannot read the folder: Input/output error\n")
            << fault;
        EXPECT_EQ (readBytes (preset), "old preset\r\n") << fault;
        EXPECT_EQ (listFolder (piano), juce::StringArray ({ "Piano.dspreset", "a.wav", "b.wav", "c.wav", "d.wav" }))
            << fault;
    }

    // With --recursive, the folder that cannot be read is counted as failed and the others go on.
    const auto library = temp.makeFolder ("Library");
    const auto strings = library.getChildFile ("Strings");

    for (auto& name : { "Brass", "Strings", "Winds" })
    {
        ASSERT_TRUE (library.getChildFile (name).createDirectory());
        createFiles (library.getChildFile (name), { "a.wav", "b.wav" });
    }

    const auto run = runWithFaults ({ "--recursive", "Library" }, temp.get(), strings, "readdir:2:EIO");
    EXPECT_EQ (run.status, 1) << run.err;
    EXPECT_EQ (run.err, "sorvane-batch: " + path (strings) + ": cannot read the folder: Input/output error\n");
    EXPECT_EQ (run.out,
               path (library) + "/Brass/Brass.dspreset: 2 samples\n" + path (library)
                   + "/Winds/Winds.dspreset: 2 samples\n" + "2 presets written, 1 folder without samples, 1 failure\n");
    EXPECT_EQ (listFolder (strings), juce::StringArray ({ "a.wav", "b.wav" }));
}

TEST (Batch, TopFolderOfADriveIsRefused)
{
    ScopedTempFolder temp;
    const auto run = runBatchProcess ({ "--dry-run", "/" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.out, "");
    EXPECT_EQ (run.err, "sorvane-batch: /: the top folder of a drive has no name to give its preset\n");
}

TEST (Batch, NoClobberLeavesEveryPresetThereAsItIsAndWritesTheMissingOnes)
{
    ScopedTempFolder temp;
    const auto flute = temp.makeFolder ("Flute");
    const auto piano = temp.makeFolder ("Piano");
    createFiles (flute, { "c.wav" });
    createFiles (piano, { "b.wav", "a.wav" });
    const auto flutePreset = flute.getChildFile ("Flute.dspreset");
    const std::string mapped =
        "<DecentSampler><groups><group><sample path=\"c.wav\"/></group></groups></DecentSampler>\r\n";
    ASSERT_TRUE (flutePreset.replaceWithData (mapped.data(), mapped.size()));
    const auto lastWritten = juce::Time (2020, 0, 1, 0, 0);
    ASSERT_TRUE (flutePreset.setLastModificationTime (lastWritten));

    const auto kept = path (flutePreset) + ": exists, left as it is (--no-clobber)\n";
    const auto before = snapshot (temp.get());
    auto run = runBatchProcess ({ "--no-clobber", "--dry-run", "Flute", "Piano" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out,
               kept + path (piano) + "/Piano.dspreset: 2 samples\n  60 a.wav\n  61 b.wav\n"
                   + "1 preset to write, 1 preset kept, 0 folders without samples, 0 failures\n");
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (snapshot (temp.get()), before);

    // A mapped mode reads nothing of a folder whose preset stays (c.wav, empty, would be refused).
    run = runBatchProcess ({ "--no-clobber", "--map=names", "Flute" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out, kept);
    EXPECT_EQ (run.err, "");

    // A library made in the same run takes the kept preset as it is, with the samples it names.
    run = runBatchProcess ({ "--no-clobber", "--library=Winds.dslibrary", "Flute", "Piano" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (run.out,
               kept + path (piano) + "/Piano.dspreset: 2 samples\n" + path (temp.get())
                   + "/Winds.dslibrary: library of 2 presets, 6 files\n"
                   + "1 preset written, 1 preset kept, 0 folders without samples, 0 failures\n");
    EXPECT_EQ (readBytes (flutePreset), mapped);
    EXPECT_EQ (flutePreset.getLastModificationTime(), lastWritten);
    EXPECT_EQ (listFolder (flute), juce::StringArray ({ "Flute.dspreset", "c.wav" }));
    EXPECT_EQ (readBytes (piano.getChildFile ("Piano.dspreset")), readFixture ("two-samples.dspreset"));

    juce::ZipFile library (temp.get().getChildFile ("Winds.dslibrary"));
    ASSERT_EQ (library.getNumEntries(), 6);
    EXPECT_EQ (library.getEntry (1)->filename, "Flute/Flute.dspreset");
    EXPECT_EQ (library.getEntry (2)->filename, "Flute/c.wav");
    std::unique_ptr<juce::InputStream> packed (library.createStreamForEntry (1));
    ASSERT_NE (packed, nullptr);
    EXPECT_EQ (packed->readEntireStreamAsString().toStdString(), mapped);

    // A second run finds every preset and the library there: all are left alone, and that is done.
    const auto written = snapshot (temp.get());
    run = runBatchProcess ({ "--no-clobber", "--library=Winds.dslibrary", "Flute", "Piano" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out,
               kept + path (piano) + "/Piano.dspreset: exists, left as it is (--no-clobber)\n" + path (temp.get())
                   + "/Winds.dslibrary: exists, left as it is (--no-clobber)\n"
                   + "0 presets written, 2 presets kept, 0 folders without samples, 0 failures\n");
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (snapshot (temp.get()), written);

    // A kept preset whose lines name a file outside its folder cannot go into a library whole.
    const std::string outside = "<DecentSampler><sample path=\"../Piano/a.wav\"/></DecentSampler>";
    ASSERT_TRUE (flutePreset.replaceWithData (outside.data(), outside.size()));
    run = runBatchProcess ({ "--no-clobber", "--quiet", "--library=Other.dslibrary", "Flute", "Piano" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.out, "");
    EXPECT_EQ (
        run.err,
        "sorvane-batch: " + path (flute)
            + ": left out of Other.dslibrary, as its preset, left as it is, names ../Piano/a.wav, which is not a "
              "file in its folder\n");
    EXPECT_EQ (readBytes (flutePreset), outside);
}

TEST (Batch, BackupKeepsExactlyThePresetLastReplaced)
{
    ScopedTempFolder temp;
    const auto piano = temp.makeFolder ("Piano");
    const auto organ = temp.makeFolder ("Organ");
    createFiles (piano, { "b.wav", "a.wav" });
    createFiles (organ, { "a.wav" });
    const auto preset = piano.getChildFile ("Piano.dspreset");
    const auto backup = piano.getChildFile ("Piano.dspreset~");
    ASSERT_TRUE (preset.replaceWithText ("first\n"));

    auto run = runBatchProcess ({ "--backup", "Piano", "Organ" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out,
               path (preset) + ": 2 samples (backup: " + path (backup) + ")\n" + path (organ)
                   + "/Organ.dspreset: 1 sample\n" + "2 presets written, 0 folders without samples, 0 failures\n");
    EXPECT_EQ (readBytes (preset), readFixture ("two-samples.dspreset"));
    EXPECT_EQ (readBytes (backup), "first\r\n");
    EXPECT_EQ (listFolder (organ), juce::StringArray ({ "Organ.dspreset", "a.wav" })) << "a backup of nothing";

    // One backup, the last: a second run keeps the preset it replaces, and the library's too.
    ASSERT_TRUE (preset.replaceWithText ("second\n"));
    const auto library = temp.get().getChildFile ("Keys.dslibrary");
    ASSERT_TRUE (library.replaceWithText ("old library\n"));
    run = runBatchProcess ({ "--backup", "--library=Keys.dslibrary", "Piano" }, temp.get());
    EXPECT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.out,
               path (preset) + ": 2 samples (backup: " + path (backup) + ")\n" + path (library)
                   + ": library of 1 preset, 4 files (backup: " + path (library) + "~)\n");
    EXPECT_EQ (readBytes (backup), "second\r\n");
    EXPECT_EQ (readBytes (temp.get().getChildFile ("Keys.dslibrary~")), "old library\r\n");
    EXPECT_EQ (listFolder (piano), juce::StringArray ({ "Piano.dspreset", "Piano.dspreset~", "a.wav", "b.wav" }));

    // A backup that cannot be written keeps the new preset out, and the old one as it was.
    ASSERT_TRUE (preset.replaceWithText ("third\n"));
    ASSERT_TRUE (backup.deleteFile() && backup.createDirectory());
    run = runBatchProcess ({ "--backup", "Piano" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.out, "");
    EXPECT_EQ (run.err, "sorvane-batch: " + path (piano) + ": cannot write " + path (backup) + ": Is a directory\n");
    EXPECT_EQ (readBytes (preset), "third\r\n");

    // A folder in the preset's place has nothing to back up, and the message names it.
    ASSERT_TRUE (backup.deleteRecursively() && preset.deleteFile() && preset.createDirectory());
    run = runBatchProcess ({ "--backup", "Piano" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.err, "sorvane-batch: " + path (piano) + ": cannot write " + path (preset) + ": Is a directory\n");
    EXPECT_FALSE (backup.exists());
}

namespace
{
    /** One program the sweep runs on a folder: sorvane-batch, or the window's generation code. */
    struct SweptProgram
    {
        const char* name;
        const char* path;
        bool takesFolderPath; ///< the window's code gets the folder's full path, sorvane-batch its name
    };

    const char* const errnoTexts[] = { "Input/output error", "No space left on device", "Interrupted system call" };

    /** The promise after a run of either program; returns what broke it, or nothing. A failure
        is exit status 1 and names the folder or preset with the system's reason.
    */
    std::string checkPromise (const ProcessResult& run,
                              const FaultSweepFolder& folder,
                              const std::string& cleanBytes,
                              bool backsUp)
    {
        if (run.status != 0 && run.status != 1)
            return "exit status " + std::to_string (run.status);

        const SweepRules rules {
            "exit 0",
            "exit 1",
            true,
            [&folder] (const std::string& message)
            {
                const auto namesWhere =
                    message.find (folder.get().getFullPathName().toStdString()) != std::string::npos;
                const auto hasReason =
                    std::any_of (std::begin (errnoTexts),
                                 std::end (errnoTexts),
                                 [&message] (const char* text) { return message.find (text) != std::string::npos; });

                return namesWhere && hasReason
                           ? std::string()
                           : "exit 1, and the message does not name the folder or preset with the system's reason";
            },
            backsUp
        };

        return folder.checkPromise ({ run.status == 0, run.err }, cleanBytes, rules);
    }

    struct SweepCounts
    {
        int runs = 0, faults = 0, calls = 0;
    };

    /** One sweep of a program with its options on the folder of thirty samples: a clean run
        counts the calls (and is handed back) and gives the bytes every other run is held to, then
        each call fails in turn with each fault, and each call of the error path after a fault
        that was handled.
    */
    FaultLog sweepProgram (const SweptProgram& program,
                           const std::vector<std::string>& options,
                           bool hasOldPreset,
                           bool backsUp,
                           SweepCounts& counts)
    {
        const FaultSweepFolder sweep (hasOldPreset);
        const auto& piano = sweep.get();
        auto arguments = options;
        arguments.push_back (program.takesFolderPath ? path (piano) : std::string ("Piano"));

        const auto where = [&] (const std::string& faults)
        {
            std::string given;

            for (auto& option : options)
                given += option + " ";

            return std::string (program.name) + " " + given + sweep.describe() + ", faults " + faults;
        };

        sweep.restore();
        FaultLog clean;
        const auto cleanRun = runWithFaults (arguments, sweep.getParent(), piano, "", &clean, program.path);
        EXPECT_EQ (cleanRun.status, 0) << where ("none") << ": " << cleanRun.err;
        EXPECT_GT (clean.calls.size(), 3u) << "the fault library did not see the folder's calls";
        const auto cleanBytes = readBytes (sweep.getPreset());
        counts.calls += (int) clean.calls.size();

        const auto runAndCheck = [&] (const std::string& faults, FaultLog& log)
        {
            sweep.restore();
            const auto run = runWithFaults (arguments, sweep.getParent(), piano, faults, &log, program.path);
            ++counts.runs;
            const auto broken = checkPromise (run, sweep, cleanBytes, backsUp);
            EXPECT_EQ (broken, "") << where (faults) << "\nstandard error: " << run.err;
            return run.status;
        };

        for (auto& call : clean.calls)
        {
            const auto kind = call.substr (0, call.find (':'));
            std::vector<std::string> faults { "EIO", "ENOSPC" };

            if (kind == "read" || kind == "write")
                faults.insert (faults.end(), { "EINTR", "short" });

            for (auto& fault : faults)
            {
                const auto first = call + ":" + fault;
                FaultLog log;
                const auto status = runAndCheck (first, log);
                ++counts.faults;

                if (status != 1 || log.injected != std::vector<std::string> { first })
                    continue;

                // The calls made after the fault: the error path, each failed in its turn.
                const auto injectedAt = std::find (log.calls.begin(), log.calls.end(), call);

                for (auto next = injectedAt == log.calls.end() ? injectedAt : std::next (injectedAt);
                     next != log.calls.end();
                     ++next)
                {
                    FaultLog second;
                    runAndCheck (first + "," + *next + ":EIO", second);
                    counts.faults += 2;
                }
            }
        }

        return clean;
    }

    void reportSweep (const char* what, const SweepCounts& counts)
    {
        std::cout << what << ": " << counts.calls << " calls counted in the clean runs, " << counts.faults
                  << " faults injected in " << counts.runs << " runs"
                  << (::testing::Test::HasFailure() ? ", and some broke the promise\n"
                                                    : ", and every one held the promise\n");
    }
} // namespace

// Every call that the listing and the writer make on a folder is made to fail in turn, and then
// every call of the error path after each fault that was handled, as the most trusted storage
// code is tested; the promise is checked after every run.
TEST (FaultSweep, EveryCallOfTheListingAndTheWriterFailsInTurnAndThePromiseHolds)
{
    const SweptProgram programs[] = {
        { "sorvane-batch", SORVANE_BATCH_PROGRAM, false },
        { "the window's generation", SORVANE_GENERATE_ONCE, true },
    };

    SweepCounts counts;

    for (auto& program : programs)
    {
        for (const bool hasOldPreset : { true, false })
        {
            const auto clean = sweepProgram (program, {}, hasOldPreset, false, counts);
            ASSERT_GT (clean.calls.size(), 30u) << "the fault library did not see the folder's calls";
        }
    }

    reportSweep ("fault sweep", counts);
}

// The same sweep with --no-clobber, which must write nothing where a preset is there (not even
// open a file in the folder), and with --backup, which must never lose the old preset: it stays,
// or its backup holds it.
TEST (FaultSweep, NoClobberWritesNothingAndBackupNeverLosesTheOldPreset)
{
    const SweptProgram batch { "sorvane-batch", SORVANE_BATCH_PROGRAM, false };
    SweepCounts counts;

    for (const bool hasOldPreset : { true, false })
    {
        auto kept = sweepProgram (batch, { "--no-clobber" }, hasOldPreset, false, counts);

        if (hasOldPreset)
        {
            EXPECT_EQ (kept.counts["open"], 0) << "--no-clobber opened a file in the folder";
            EXPECT_EQ (kept.counts["write"], 0);
            EXPECT_EQ (kept.counts["rename"], 0);
        }

        auto backedUp = sweepProgram (batch, { "--backup" }, hasOldPreset, true, counts);
        EXPECT_EQ (backedUp.counts["rename"], hasOldPreset ? 2 : 1) << "one backup where there is an old preset";
    }

    reportSweep ("fault sweep (--no-clobber, --backup)", counts);
}
