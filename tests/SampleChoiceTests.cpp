// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagnosticWords.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "engine/SampleFileReading.h"
#include "mapping/SampleMap.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace
{
    // Two mono halves of a stereo recording that no name tells apart, both heard at E2, and a
    // one-shot with no clear pitch: the folder of General MIDI exports that settles nothing alone.
    std::vector<SampleReading> makeHalvesAndAHit()
    {
        std::vector<SampleReading> readings;

        for (auto* name : { "0123.wav", "0124.wav", "0125.wav" })
        {
            SampleReading reading { name, {} };
            reading.file.opened = reading.file.listened = true;
            reading.file.numFrames = 1000;

            if (juce::String (name) != "0125.wav")
                reading.file.pitch = SamplePitch { 40, 0.0 };

            readings.push_back (std::move (reading));
        }

        readings[1].file.loop = SampleLoop { 100, 899 };
        return readings;
    }

    // A line as "file root keys velocities" and each value set beyond those.
    juce::String describe (const MapLine& line)
    {
        const auto& e = line.entry;
        auto text = e.fileName + " " + juce::String (e.rootNote) + " " + juce::String (e.loNote) + "-"
                    + juce::String (e.hiNote) + " v" + juce::String (e.loVel) + "-" + juce::String (e.hiVel);

        if (e.seqPosition != 0)
            text << " rr" << e.seqPosition << "/" << e.seqLength;
        if (e.tuningCents != 0)
            text << " t" << e.tuningCents;
        if (e.volumeDecibels.has_value())
            text << " " << formatVolume (*e.volumeDecibels);
        if (e.pan != 0)
            text << " p" << e.pan;
        if (e.start.has_value())
            text << " s" << juce::String (*e.start);
        if (e.loop.has_value())
            text << " l" << juce::String (e.loop->start) << "-" << juce::String (e.loop->end);
        else if (e.loopOff)
            text << " loop off";

        return text;
    }

    SampleChoice leftOut()
    {
        SampleChoice choice;
        choice.leftOut = true;
        return choice;
    }
} // namespace

TEST (SampleChoices, ASampleTakesItsPlaceAndItsLineAsChosenAndEachValueIsChecked)
{
    const auto readings = makeHalvesAndAHit();

    const auto choose = [] (auto set)
    {
        SampleChoice choice;
        set (choice);
        return choice;
    };

    struct Case
    {
        const char* what;
        std::map<juce::String, SampleChoice> choices;
        juce::StringArray lines, problems, others;
    };

    const Case cases[] = {
        { "nothing chosen",
          {},
          { "0123.wav 40 0-127 v1-127" },
          { "0124.wav: same note E2 (40) as 0123.wav, and neither name gives a velocity layer",
            "0125.wav: no clear pitch" },
          {} },
        { "a stereo pair, the hit left out",
          { { "0123.wav", choose ([] (SampleChoice& c) { c.side = StereoSide::left; }) },
            { "0124.wav", choose ([] (SampleChoice& c) { c.side = StereoSide::right; }) },
            { "0125.wav", leftOut() } },
          { "0123.wav 40 0-127 v1-127 p-100", "0124.wav 40 0-127 v1-127 p100 l100-899" },
          {},
          { "0125.wav: left out, as chosen" } },
        { "velocity layers, and the hit given a root between them",
          { { "0123.wav", choose ([] (SampleChoice& c) { c.layer = 2; }) },
            { "0124.wav", choose ([] (SampleChoice& c) { c.layer = 1; }) },
            { "0125.wav", choose ([] (SampleChoice& c) { c.root = 45; }) } },
          { "0124.wav 40 0-42 v1-63 l100-899", "0123.wav 40 0-42 v64-127", "0125.wav 45 43-127 v1-127" },
          {},
          {} },
        { "round-robin takes",
          { { "0123.wav", choose ([] (SampleChoice& c) { c.take = 1; }) },
            { "0124.wav", choose ([] (SampleChoice& c) { c.take = 2; }) },
            { "0125.wav", leftOut() } },
          { "0123.wav 40 0-127 v1-127 rr1/2", "0124.wav 40 0-127 v1-127 rr2/2 l100-899" },
          {},
          { "0125.wav: left out, as chosen" } },
        { "every value of a line set",
          { { "0123.wav", leftOut() },
            { "0124.wav",
              choose (
                  [] (SampleChoice& c)
                  {
                      c.loNote = 30, c.hiNote = 50, c.loVel = 10, c.hiVel = 100, c.tuningCents = -12;
                      c.volumeDecibels = -3.5, c.pan = 20, c.start = 50, c.loopStart = 200;
                  }) },
            { "0125.wav", choose ([] (SampleChoice& c) { c.root = 60, c.loopOn = false, c.volumeDecibels = 2.0; }) } },
          { "0124.wav 40 30-50 v10-100 t-12 -3.5dB p20 s50 l200-899", "0125.wav 60 51-127 v1-127 2.0dB" },
          {},
          { "0123.wav: left out, as chosen" } },
        { "the loop turned off, and one chosen whole where the file has none",
          { { "0123.wav",
              choose ([] (SampleChoice& c) { c.loopStart = 0, c.loopEnd = 999, c.side = StereoSide::left; }) },
            { "0124.wav", choose ([] (SampleChoice& c) { c.loopOn = false, c.side = StereoSide::right; }) },
            { "0125.wav", leftOut() } },
          { "0123.wav 40 0-127 v1-127 p-100 l0-999", "0124.wav 40 0-127 v1-127 p100 loop off" },
          {},
          { "0125.wav: left out, as chosen" } },
        { "values out of range are problems, never clamped",
          { { "0123.wav",
              choose (
                  [] (SampleChoice& c)
                  {
                      c.side = StereoSide::left, c.loNote = 50, c.hiNote = 40, c.loVel = 0, c.pan = 150;
                      c.tuningCents = 9700, c.volumeDecibels = 30.0, c.loopOn = true;
                  }) },
            { "0124.wav",
              choose ([] (SampleChoice& c) { c.side = StereoSide::right, c.loopEnd = 1000, c.start = 1000; }) },
            { "0125.wav", choose ([] (SampleChoice& c) { c.root = 70, c.start = -1; }) } },
          { "0123.wav 40 0-55 v1-127 p-100", "0124.wav 40 0-55 v1-127 p100 l100-899", "0125.wav 70 56-127 v1-127" },
          { "0123.wav: the chosen keys 50 to 40 are not keys from 0 to 127, the lowest first",
            "0123.wav: the chosen velocities 0 to 127 are not velocities from 1 to 127, the lowest first",
            "0123.wav: the chosen tuning of 9700 cents is more than 96 semitones either way",
            "0123.wav: the chosen volume of 30.0 dB is not from -96 dB to +24 dB",
            "0123.wav: the chosen pan 150 is not from -100 (left) to 100 (right)",
            "0123.wav: its loop is chosen on, but neither the file nor the choice gives one",
            "0124.wav: the chosen loop from frame 100 to frame 1000 does not lie inside its audio, its start before "
            "its end",
            "0124.wav: the chosen start at frame 1000 is not inside its 1000 frames of audio",
            "0125.wav: the chosen start at frame -1 is not inside its 1000 frames of audio" },
          {} },
        { "a choice for a sample not there has nothing to apply to",
          { { "0099.wav", leftOut() }, { "0124.wav", leftOut() }, { "0125.wav", leftOut() } },
          { "0123.wav 40 0-127 v1-127" },
          {},
          { "0124.wav: left out, as chosen", "0125.wav: left out, as chosen" } },
    };

    for (auto& c : cases)
    {
        MapOptions options;
        options.mode = MapMode::pitch;
        options.sampleChoices = c.choices;
        const auto map = mapSamples (readings, options);
        juce::StringArray lines;

        for (auto& line : map.lines)
            lines.add (describe (line));

        EXPECT_EQ (lines, c.lines) << c.what;
        EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::problem), c.problems) << c.what;
        auto others = linesOf (map.diagnostics, Diagnostic::Severity::notice);
        others.addArray (linesOf (map.diagnostics, Diagnostic::Severity::detail));
        others.sort (false);
        EXPECT_EQ (others, c.others) << c.what;
    }
}

TEST (SampleChoices, AChosenRootAnswersTheNameTheFileAndTheAudioInEveryMode)
{
    // A kick whose name reads as MIDI note 1, a flute whose chunk and name disagree with its audio.
    std::vector<SampleReading> readings (2);
    readings[0].fileName = "bd_01.wav";
    readings[1].fileName = "Flute C4.wav";

    for (auto& reading : readings)
        reading.file.opened = reading.file.listened = true;

    readings[1].file.note = 60;
    readings[1].file.pitch = SamplePitch { 72, 8.0 };

    SampleChoice kick, flute;
    kick.root = 36;
    flute.root = 72;

    struct Case
    {
        MapMode mode;
        bool checkPitch;
        juce::StringArray lines;
    };

    // The flute's own cents tune it where its audio bears the chosen root out.
    const Case cases[] = {
        { MapMode::names, true, { "bd_01.wav 36 0-54 v1-127", "Flute C4.wav 72 55-127 v1-127 t-8" } },
        { MapMode::files, false, { "bd_01.wav 36 0-54 v1-127", "Flute C4.wav 72 55-127 v1-127" } },
        { MapMode::pitch, true, { "bd_01.wav 36 0-54 v1-127", "Flute C4.wav 72 55-127 v1-127 t-8" } },
        { MapMode::drums, true, { "bd_01.wav 36 36-36 v1-127", "Flute C4.wav 72 72-72 v1-127" } },
    };

    for (auto& c : cases)
    {
        MapOptions options;
        options.mode = c.mode;
        options.checkPitch = c.checkPitch;
        options.rootChoices["Flute C4.wav"] = RootChoice::heard; // the musician's root outweighs it
        options.sampleChoices = { { "bd_01.wav", kick }, { "Flute C4.wav", flute } };
        const auto map = mapSamples (readings, options);
        juce::StringArray lines;

        for (auto& line : map.lines)
        {
            lines.add (describe (line));
            EXPECT_EQ (line.root, ValueSource::choice) << line.entry.fileName;
        }

        EXPECT_EQ (lines, c.lines) << (int) c.mode;
        EXPECT_FALSE (hasProblems (map.diagnostics)) << linesOf (map.diagnostics, Diagnostic::Severity::problem)[0];
    }
}

TEST (SampleChoices, APlaceNoSampleMayHaveIsAProblemInEveryMode)
{
    std::vector<SampleReading> readings (1);
    readings[0].fileName = "Harp C4.wav";
    readings[0].file.opened = true;

    struct Case
    {
        void (*choose) (SampleChoice&);
        const char* problem;
    };

    const Case cases[] = {
        { [] (SampleChoice& c) { c.root = 128; }, "Harp C4.wav: the chosen root 128 is not a MIDI note from 0 to 127" },
        { [] (SampleChoice& c) { c.root = -1; }, "Harp C4.wav: the chosen root -1 is not a MIDI note from 0 to 127" },
        { [] (SampleChoice& c) { c.layer = 0; }, "Harp C4.wav: the chosen velocity layer 0 is not from 1 to 127" },
        { [] (SampleChoice& c) { c.take = 1000; },
          "Harp C4.wav: the chosen round-robin take 1000 is not from 1 to 999" },
    };

    for (auto& c : cases)
    {
        for (auto mode : { MapMode::names, MapMode::drums })
        {
            MapOptions options;
            options.mode = mode;
            c.choose (options.sampleChoices["Harp C4.wav"]);
            const auto map = mapSamples (readings, options);
            EXPECT_TRUE (map.lines.empty()) << c.problem;
            EXPECT_EQ (linesOf (map.diagnostics, Diagnostic::Severity::problem), juce::StringArray { c.problem });
        }
    }
}

// The loudness velocity layers are ordered by: the note as it sounds, not the silence before it
// nor its tail, measured where the sample is heard.
TEST (SampleLoudness, MeasuresTheLoudPartOfWhatIsHeard)
{
    struct Case
    {
        const char* what;
        std::vector<float> audio;
        double rms, peak;
    };

    std::vector<float> padded (44100, 0.0f);
    std::fill (padded.begin() + 4410, padded.begin() + 8820, 0.25f);
    std::fill (padded.begin() + 8820, padded.begin() + 13230, 0.001f); // a tail 48 dB down

    const Case cases[] = {
        { "a constant half", std::vector<float> (4410, 0.5f), -6.02, -6.02 },
        { "a quarter between silence and a tail", padded, -12.04, -12.04 },
        { "silence", std::vector<float> (4410, 0.0f), -200.0, -200.0 },
        { "nothing", {}, -200.0, -200.0 },
    };

    for (auto& c : cases)
    {
        const auto loudness = measureLoudness (c.audio, 44100.0);
        EXPECT_NEAR (loudness.rmsDecibels, c.rms, 0.01) << c.what;
        EXPECT_NEAR (loudness.peakDecibels, c.peak, 0.01) << c.what;
    }

    // A sine of amplitude 0.5, as the engine hears it.
    std::vector<float> sine (44100);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 44100.0);

    const auto bytes = SynthesisedSounds::toWavFile (sine);

    for (auto listening : { Listening::yes, Listening::no })
    {
        const auto note =
            readSampleFile (std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true), listening);
        ASSERT_EQ (note.loudness.has_value(), listening == Listening::yes);

        if (note.loudness.has_value())
        {
            EXPECT_NEAR (note.loudness->rmsDecibels, -9.03, 0.05);
            EXPECT_NEAR (note.loudness->peakDecibels, -6.02, 0.05);
        }
    }
}
