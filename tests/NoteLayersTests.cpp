// SPDX-License-Identifier: GPL-3.0-or-later
// The samples of one note in the note map told apart as velocity layers or round-robin takes by
// their loudness, where their names tell them apart by numbers alone or by nothing but their
// order; and layers named in the files placed by their loudness.
#include "BatchProcess.h"
#include "DiagnosticWords.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "engine/MappedFolderJob.h"
#include "engine/SampleFileReading.h"
#include "files/PresetFileWriter.h"
#include "mapping/SampleMap.h"
#include "preset/PresetTemplate.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // A sample its chunks give the note asked for (or none), its loudness measured where given.
    SampleReading measured (const char* name, std::optional<double> decibels, std::optional<int> fileNote = {})
    {
        FileNote note;
        note.opened = true;
        note.note = fileNote;

        if (decibels.has_value())
            note.loudness = SampleLoudness { *decibels, *decibels + 10 };

        return { name, note };
    }

    juce::StringArray describe (const SampleMap& map)
    {
        juce::StringArray lines;

        for (auto& line : map.lines)
        {
            const auto& e = line.entry;
            lines.add (juce::String (e.rootNote) + " v" + juce::String (e.loVel) + "-" + juce::String (e.hiVel)
                       + (e.seqPosition > 0 ? " rr" + juce::String (e.seqPosition) : juce::String()) + " "
                       + e.fileName);
        }

        for (auto& d : map.diagnostics)
            if (d.severity == Diagnostic::Severity::problem)
                lines.add ("problem " + d.fileName);

        return lines;
    }
} // namespace

TEST (NoteLoudness, ANotesSamplesToldApartByNumbersAreLayersOrTakesAsTheirLoudnessHasIt)
{
    struct Case
    {
        const char* what;
        MapMode mode;
        std::vector<SampleReading> readings; // in the listing's (code-point) order
        std::vector<const char*> expected;
    };

    const Case cases[] = {
        { "layers rising by a few dB each",
          MapMode::names,
          { measured ("Piano C4 01.wav", -30), measured ("Piano C4 02.wav", -27), measured ("Piano C4 03.wav", -24) },
          { "60 v1-42 Piano C4 01.wav", "60 v43-84 Piano C4 02.wav", "60 v85-127 Piano C4 03.wav" } },
        { "layers numbered from the hardest down",
          MapMode::names,
          { measured ("Piano C4 1.wav", -12), measured ("Piano C4 2.wav", -18), measured ("Piano C4 3.wav", -24) },
          { "60 v1-42 Piano C4 3.wav", "60 v43-84 Piano C4 2.wav", "60 v85-127 Piano C4 1.wav" } },
        { "numbers in their own order, not the names'",
          MapMode::names,
          { measured ("Bell C4 1.wav", -30), measured ("Bell C4 10.wav", -22), measured ("Bell C4 2.wav", -26) },
          { "60 v1-42 Bell C4 1.wav", "60 v43-84 Bell C4 2.wav", "60 v85-127 Bell C4 10.wav" } },
        { "takes within a fraction of a dB",
          MapMode::names,
          { measured ("Harp C4 1.wav", -20.2), measured ("Harp C4 2.wav", -20.5), measured ("Harp C4 3.wav", -19.9) },
          { "60 v1-127 rr1 Harp C4 1.wav", "60 v1-127 rr2 Harp C4 2.wav", "60 v1-127 rr3 Harp C4 3.wav" } },
        { "a set that rises and falls",
          MapMode::names,
          { measured ("Harp C4 1.wav", -30),
            measured ("Harp C4 2.wav", -20),
            measured ("Harp C4 3.wav", -30),
            measured ("Harp C4 4.wav", -20) },
          { "60 v1-127 rr1 Harp C4 1.wav",
            "60 v1-127 rr2 Harp C4 2.wav",
            "60 v1-127 rr3 Harp C4 3.wav",
            "60 v1-127 rr4 Harp C4 4.wav" } },
        { "told apart by nothing but their names' order",
          MapMode::names,
          { measured ("Cello C2 a.wav", -30), measured ("Cello C2 b.wav", -20) },
          { "36 v1-63 Cello C2 a.wav", "36 v64-127 Cello C2 b.wav" } },
        { "one without a number is the first of them",
          MapMode::names,
          { measured ("Flute C4 2.wav", -26), measured ("Flute C4 3.wav", -22), measured ("Flute C4.wav", -30) },
          { "60 v1-42 Flute C4.wav", "60 v43-84 Flute C4 2.wav", "60 v85-127 Flute C4 3.wav" } },
        { "numbers beside the roots the chunks give, in the files mode",
          MapMode::files,
          { measured ("Cello_01.wav", -30, 48),
            measured ("Cello_02.wav", -20, 48),
            measured ("Cello_03.wav", -20, 50) },
          { "48 v1-63 Cello_01.wav", "48 v64-127 Cello_02.wav", "50 v1-127 Cello_03.wav" } },
        { "and under auto where it maps by notes",
          MapMode::automatic,
          { measured ("Pad 1.wav", -20, 60), measured ("Pad 2.wav", -20.3, 60) },
          { "60 v1-127 rr1 Pad 1.wav", "60 v1-127 rr2 Pad 2.wav" } },
        { "numbered stereo pairs rising: each number's halves one layer",
          MapMode::names,
          { measured ("Piano C4 01 L.wav", -31),
            measured ("Piano C4 01 R.wav", -29),
            measured ("Piano C4 02 L.wav", -27),
            measured ("Piano C4 02 R.wav", -27),
            measured ("Piano C4 03 L.wav", -24),
            measured ("Piano C4 03 R.wav", -24) },
          { "60 v1-42 Piano C4 01 L.wav",
            "60 v1-42 Piano C4 01 R.wav",
            "60 v43-84 Piano C4 02 L.wav",
            "60 v43-84 Piano C4 02 R.wav",
            "60 v85-127 Piano C4 03 L.wav",
            "60 v85-127 Piano C4 03 R.wav" } },
        { "pairs judged by their halves' mean, not by one side",
          MapMode::names,
          { measured ("Piano C4 1 L.wav", -30),
            measured ("Piano C4 1 R.wav", -20),
            measured ("Piano C4 2 L.wav", -24),
            measured ("Piano C4 2 R.wav", -25) },
          { "60 v1-127 rr1 Piano C4 1 L.wav",
            "60 v1-127 rr1 Piano C4 1 R.wav",
            "60 v1-127 rr2 Piano C4 2 L.wav",
            "60 v1-127 rr2 Piano C4 2 R.wav" } },
        { "numbered stereo pairs of one loudness are takes",
          MapMode::names,
          { measured ("Harp C4 1 L.wav", -20.2),
            measured ("Harp C4 1 R.wav", -20.0),
            measured ("Harp C4 2 L.wav", -20.4),
            measured ("Harp C4 2 R.wav", -20.1) },
          { "60 v1-127 rr1 Harp C4 1 L.wav",
            "60 v1-127 rr1 Harp C4 1 R.wav",
            "60 v1-127 rr2 Harp C4 2 L.wav",
            "60 v1-127 rr2 Harp C4 2 R.wav" } },
        { "a number with one half missing is that half's problem",
          MapMode::names,
          { measured ("Piano C4 1 L.wav", -30),
            measured ("Piano C4 1 R.wav", -30),
            measured ("Piano C4 2 R.wav", -25),
            measured ("Piano C4 3 L.wav", -20),
            measured ("Piano C4 3 R.wav", -20) },
          { "60 v1-42 Piano C4 1 L.wav",
            "60 v1-42 Piano C4 1 R.wav",
            "60 v85-127 Piano C4 3 L.wav",
            "60 v85-127 Piano C4 3 R.wav",
            "problem Piano C4 2 R.wav" } },
        { "halves not all numbered are left as the layout has them",
          MapMode::names,
          { measured ("Piano C4 2 L.wav", -20),
            measured ("Piano C4 2 R.wav", -20),
            measured ("Piano C4 L.wav", -30),
            measured ("Piano C4 R.wav", -30) },
          { "60 v1-127 Piano C4 2 L.wav",
            "60 v1-127 Piano C4 2 R.wav",
            "problem Piano C4 L.wav",
            "problem Piano C4 R.wav" } },
        { "takes named as takes stay takes whatever their loudness",
          MapMode::names,
          { measured ("Snare C2 rr1.wav", -30),
            measured ("Snare C2 rr2.wav", -20),
            measured ("Snare C2 rr3.wav", -10) },
          { "36 v1-127 rr1 Snare C2 rr1.wav", "36 v1-127 rr2 Snare C2 rr2.wav", "36 v1-127 rr3 Snare C2 rr3.wav" } },
        { "two with the same number still clash",
          MapMode::names,
          { measured ("Oboe C4 01.wav", -30), measured ("Oboe C4 1.wav", -20) },
          { "60 v1-127 Oboe C4 01.wav", "problem Oboe C4 1.wav" } },
        { "not measured, they still clash",
          MapMode::names,
          { measured ("Oboe C4 1.wav", {}), measured ("Oboe C4 2.wav", -20) },
          { "60 v1-127 Oboe C4 1.wav", "problem Oboe C4 2.wav" } },
        { "silence has no loudness to tell",
          MapMode::names,
          { measured ("Oboe C4 1.wav", -200), measured ("Oboe C4 2.wav", -200) },
          { "60 v1-127 Oboe C4 1.wav", "problem Oboe C4 2.wav" } },
        { "a layer named beside a number still clashes",
          MapMode::names,
          { measured ("Oboe C4 1.wav", -30), measured ("Oboe C4 v2.wav", -20) },
          { "60 v1-127 Oboe C4 1.wav", "problem Oboe C4 v2.wav" } },
    };

    for (auto& c : cases)
    {
        MapOptions options;
        options.mode = c.mode;
        options.checkPitch = false;
        EXPECT_EQ (describe (mapSamples (c.readings, options)),
                   juce::StringArray (c.expected.data(), (int) c.expected.size()))
            << c.what;
    }

    // Two samples the audio hears at one note may be two notes heard as one: they stay a clash.
    auto heard = [] (const char* name, double decibels)
    {
        auto reading = measured (name, decibels);
        reading.file.listened = true;
        reading.file.pitch = SamplePitch { 60, 0.0 };
        return reading;
    };

    MapOptions byPitch;
    byPitch.mode = MapMode::pitch;
    EXPECT_EQ (describe (mapSamples ({ heard ("Take 1.wav", -30), heard ("Take 2.wav", -20) }, byPitch)),
               juce::StringArray ({ "60 v1-127 Take 1.wav", "problem Take 2.wav" }));
}

TEST (NoteLoudness, WhatWasChosenIsSaidWithEachOnesLoudness)
{
    MapOptions options;
    options.mode = MapMode::names;
    options.checkPitch = false;

    const auto numbered = mapSamples (
        { measured ("Piano C4 1.wav", -30), measured ("Piano C4 2.wav", -25), measured ("Piano D4 1.wav", -20) },
        options);
    EXPECT_EQ (linesOf (numbered.diagnostics, Diagnostic::Severity::detail),
               juce::StringArray ({ "Piano C4 1.wav: velocity layers on C4 (60), softest first, as their loudness "
                                    "follows their numbers: Piano C4 1.wav -30.0 dB, Piano C4 2.wav -25.0 dB "
                                    "(--layers=loudness places their velocities by it)" }));

    const auto unnumbered =
        mapSamples ({ measured ("Pad C4 a.wav", -20.2), measured ("Pad C4 b.wav", -20.1) }, options);
    EXPECT_EQ (linesOf (unnumbered.diagnostics, Diagnostic::Severity::detail),
               juce::StringArray ({ "Pad C4 a.wav: round-robin takes on C4 (60), as their loudness does not follow "
                                    "the order of their names: Pad C4 a.wav -20.2 dB, Pad C4 b.wav -20.1 dB" }));
}

TEST (NoteLoudness, LayersPlacedByLoudnessWhetherNamedOrNumbered)
{
    MapOptions options;
    options.mode = MapMode::names;
    options.checkPitch = false;
    options.layersByLoudness = true;

    // Named by numbers, by markings, or told by their loudness: the MIDI curve places them alike.
    for (auto names : { std::vector<const char*> { "Pad C4 v1.wav", "Pad C4 v2.wav", "Pad C4 v3.wav" },
                        std::vector<const char*> { "Pad C4 p.wav", "Pad C4 mf.wav", "Pad C4 ff.wav" },
                        std::vector<const char*> { "Pad C4 1.wav", "Pad C4 2.wav", "Pad C4 3.wav" } })
    {
        const auto map =
            mapSamples ({ measured (names[0], -12), measured (names[1], -6), measured (names[2], 0) }, options);
        EXPECT_EQ (describe (map),
                   juce::StringArray (juce::String ("60 v1-76 ") + names[0],
                                      juce::String ("60 v77-108 ") + names[1],
                                      juce::String ("60 v109-127 ") + names[2]));
    }

    // Without the option the named layers split the velocities evenly.
    options.layersByLoudness = false;
    EXPECT_EQ (describe (mapSamples ({ measured ("Pad C4 v1.wav", -40), measured ("Pad C4 v2.wav", 0) }, options)),
               juce::StringArray ({ "60 v1-63 Pad C4 v1.wav", "60 v64-127 Pad C4 v2.wav" }));
}

TEST (NoteLoudness, WithoutThePitchCheckTheSamplesAreStillReadForTheirLoudness)
{
    // Read for its loudness alone, a sample is not looked at for where its sound starts, as drums
    // are, so a reading for the one does not stand for the other.
    SynthesisedSounds::Tone tone;
    tone.seconds = 1.0;
    auto samples = std::vector<float> (22050, 0.0f);
    const auto sound = SynthesisedSounds::synthesise (tone);
    samples.insert (samples.end(), sound.begin(), sound.end());
    ScopedTempFolder temp;
    const auto file = temp.get().getChildFile ("Late C4.wav");
    const auto bytes = SynthesisedSounds::toWavFile (samples);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    const auto alone = readSampleFile (file, Listening::loudnessAlone);
    const auto asDrums = readSampleFile (file, Listening::loudness);
    ASSERT_TRUE (alone.loudness.has_value());
    EXPECT_FALSE (alone.soundStart.has_value());
    EXPECT_TRUE (asDrums.soundStart.has_value());
    EXPECT_EQ (getListened (alone), Listening::loudnessAlone);
    EXPECT_EQ (getListened (asDrums), Listening::loudness);
    EXPECT_FALSE (listensEnough (getListened (alone), Listening::loudness));

    MapOptions options;

    for (auto mode : { MapMode::names, MapMode::files, MapMode::automatic })
    {
        options.mode = mode;
        options.checkPitch = false;
        options.findLoops = false;
        EXPECT_EQ (getListening (options), Listening::loudnessAlone);
        options.checkPitch = true;
        EXPECT_EQ (getListening (options), Listening::yes);
    }
}

namespace
{
    void writeSample (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    // A tone at C4 whose peak is level, its partials' phases set by seed.
    std::string toneFile (double level, std::uint32_t seed = 1)
    {
        SynthesisedSounds::Tone tone;
        tone.seconds = 1.0;
        auto samples = SynthesisedSounds::synthesise (tone, seed);
        float peak = 0;

        for (auto x : samples)
            peak = std::max (peak, std::abs (x));

        for (auto& x : samples)
            x = (float) (x / peak * level);

        return SynthesisedSounds::toWavFile (samples);
    }

    std::string bytesOf (const std::vector<SampleEntry>& entries)
    {
        return toBytes (toCrLfUtf8 (buildPresetDocument (entries, presetTemplateText).text));
    }

    SampleEntry entry (const char* name, int loVel, int hiVel, int seqPosition = 0, int seqLength = 0)
    {
        SampleEntry e { name, 60, 0, 127, loVel, hiVel };
        e.seqPosition = seqPosition;
        e.seqLength = seqLength;
        return e;
    }
} // namespace

TEST (NoteLoudnessBatch, EachFolderOfNumberedOrNamedSamplesMapsToTheExactBytes)
{
    ScopedTempFolder temp;

    const auto rising = temp.makeFolder ("Rising");
    writeSample (rising.getChildFile ("Bell C4 1.wav"), toneFile (0.1));
    writeSample (rising.getChildFile ("Bell C4 2.wav"), toneFile (0.2));
    writeSample (rising.getChildFile ("Bell C4 3.wav"), toneFile (0.4));

    const auto even = temp.makeFolder ("Even");
    writeSample (even.getChildFile ("Harp C4 1.wav"), toneFile (0.3, 1));
    writeSample (even.getChildFile ("Harp C4 2.wav"), toneFile (0.3, 2));

    const auto named = temp.makeFolder ("Named");
    writeSample (named.getChildFile ("Pad C4 v1.wav"), toneFile (0.1));
    writeSample (named.getChildFile ("Pad C4 v2.wav"), toneFile (0.4));

    // Numbered stereo pairs, each number's halves a little apart, rising by 6 dB a number.
    const auto pairs = temp.makeFolder ("Pairs");

    for (auto [number, level] : { std::pair { 1, 0.1 }, std::pair { 2, 0.2 } })
    {
        writeSample (pairs.getChildFile ("Piano C4 0" + juce::String (number) + " L.wav"), toneFile (level, 1));
        writeSample (pairs.getChildFile ("Piano C4 0" + juce::String (number) + " R.wav"), toneFile (level * 0.9, 2));
    }

    const auto side = [] (SampleEntry e, int pan)
    {
        e.pan = pan;
        return e;
    };

    struct Case
    {
        std::vector<std::string> arguments;
        juce::File folder;
        std::vector<SampleEntry> expected;
    };

    const std::vector<Case> cases {
        { { "--map=names", "--no-pitch-tuning", "Rising" },
          rising,
          { entry ("Bell C4 1.wav", 1, 42), entry ("Bell C4 2.wav", 43, 84), entry ("Bell C4 3.wav", 85, 127) } },
        { { "--map=names", "--no-pitch-check", "Rising" },
          rising,
          { entry ("Bell C4 1.wav", 1, 42), entry ("Bell C4 2.wav", 43, 84), entry ("Bell C4 3.wav", 85, 127) } },
        { { "--map=auto", "--no-pitch-check", "Even" },
          even,
          { entry ("Harp C4 1.wav", 1, 127, 1, 2), entry ("Harp C4 2.wav", 1, 127, 2, 2) } },
        // A quarter of the loudest's level is 12 dB under it, at velocity 63.5 on the MIDI curve.
        { { "--map=names", "--no-pitch-check", "--layers=loudness", "Named" },
          named,
          { entry ("Pad C4 v1.wav", 1, 95), entry ("Pad C4 v2.wav", 96, 127) } },
        { { "--map=names", "--no-pitch-check", "Named" },
          named,
          { entry ("Pad C4 v1.wav", 1, 63), entry ("Pad C4 v2.wav", 64, 127) } },
        { { "--map=names", "--no-pitch-tuning", "Pairs" },
          pairs,
          { side (entry ("Piano C4 01 L.wav", 1, 63), -100),
            side (entry ("Piano C4 01 R.wav", 1, 63), 100),
            side (entry ("Piano C4 02 L.wav", 64, 127), -100),
            side (entry ("Piano C4 02 R.wav", 64, 127), 100) } },
    };

    for (auto& c : cases)
    {
        const auto run = runBatchProcess (c.arguments, temp.get());
        EXPECT_EQ (run.status, 0) << c.arguments[2] << run.err;
        EXPECT_EQ (readBytes (getPresetFileFor (c.folder)), bytesOf (c.expected)) << c.arguments[2];
    }

    // The dry run says which was chosen and why.
    const auto dryRun =
        runBatchProcess ({ "--map=names", "--no-pitch-check", "--dry-run", "Rising", "Even", "Pairs" }, temp.get());
    EXPECT_NE (dryRun.err.find (path (rising.getChildFile ("Bell C4 1.wav"))
                                + ": velocity layers on C4 (60), softest first, as their loudness follows their "
                                  "numbers: Bell C4 1.wav -"),
               std::string::npos)
        << dryRun.err;
    EXPECT_NE (dryRun.err.find (path (even.getChildFile ("Harp C4 1.wav"))
                                + ": round-robin takes on C4 (60), as their loudness does not follow their numbers"),
               std::string::npos)
        << dryRun.err;
    EXPECT_NE (dryRun.err.find (path (pairs.getChildFile ("Piano C4 01 L.wav"))
                                + ": velocity layers on C4 (60), softest first, as their loudness follows their "
                                  "numbers: Piano C4 01 L.wav and Piano C4 01 R.wav -"),
               std::string::npos)
        << dryRun.err;
}

TEST (NoteLoudness, OnlyTheSamplesWhoseLoudnessTheMapTakesAreWanted)
{
    MapOptions options;
    options.mode = MapMode::names;
    options.checkPitch = false;

    const auto wanted = [&options] (std::vector<const char*> names)
    {
        std::vector<SampleReading> readings;

        for (auto* name : names)
            readings.push_back (measured (name, {}));

        return mapSamples (readings, options).loudnessWanted;
    };

    using Names = std::vector<juce::String>;
    EXPECT_EQ (wanted ({ "Piano C4 1.wav", "Piano C4 2.wav", "Piano D4.wav", "Piano E4 v1.wav", "Piano E4 v2.wav" }),
               (Names { "Piano C4 1.wav", "Piano C4 2.wav" }));

    options.layersByLoudness = true;
    EXPECT_EQ (wanted ({ "Piano D4.wav", "Piano E4 v1.wav", "Piano E4 v2.wav" }),
               (Names { "Piano E4 v1.wav", "Piano E4 v2.wav" }));

    // A kit under auto, numbered drums and all.
    options.mode = MapMode::automatic;
    options.layersByLoudness = false;
    EXPECT_EQ (wanted ({ "Kick.wav", "SN_01.wav", "SN_02.wav" }), (Names { "SN_01.wav", "SN_02.wav" }));
}

TEST (NoteLoudnessBatch, MeasuringTheWantedLoudnessAloneMakesTheMapThatMeasuringEveryOneMakes)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Bells");
    writeSample (folder.getChildFile ("Bell C4 1.wav"), toneFile (0.1));
    writeSample (folder.getChildFile ("Bell C4 2.wav"), toneFile (0.4));
    writeSample (folder.getChildFile ("Bell D4 v1.wav"), toneFile (0.1));
    writeSample (folder.getChildFile ("Bell D4 v2.wav"), toneFile (0.2));
    writeSample (folder.getChildFile ("Bell E4.wav"), toneFile (0.3));

    const auto contents = readFolderContents (folder, 1000, false, mappedSampleFormats);
    const auto readAs = [&contents] (Listening level)
    { return readSamples (contents.samplePaths, [level] (const juce::File& f) { return readSampleFile (f, level); }); };

    for (auto byLoudness : { false, true })
    {
        MapOptions options;
        options.mode = MapMode::names;
        options.checkPitch = false;
        options.layersByLoudness = byLoudness;

        auto wanted = readAs (Listening::no);
        measureWantedLoudness (contents, options, wanted);
        const auto measuredAlone = std::count_if (
            wanted.begin(), wanted.end(), [] (const SampleReading& r) { return r.file.loudness.has_value(); });
        EXPECT_EQ (measuredAlone, byLoudness ? 4 : 2);

        const auto all = mapSamples (readAs (Listening::loudnessAlone), options);
        const auto some = mapSamples (wanted, options);
        EXPECT_EQ (bytesOf (getEntries (some.lines)), bytesOf (getEntries (all.lines))) << byLoudness;
        EXPECT_EQ (linesOf (some.diagnostics, Diagnostic::Severity::detail),
                   linesOf (all.diagnostics, Diagnostic::Severity::detail));
        EXPECT_FALSE (hasProblems (some.diagnostics));
    }
}
