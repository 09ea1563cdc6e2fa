// SPDX-License-Identifier: GPL-3.0-or-later
// sorvane-batch with the choices Sorvane Map keeps beside a folder's preset, run as a user runs it.
#include "BatchProcess.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    void writeFile (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;

        if (reader != nullptr)
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        }

        return audio;
    }

    // Two pianos on C4 and D4 by their names.
    juce::File makePiano (const ScopedTempFolder& temp)
    {
        const auto folder = temp.makeFolder ("Piano");
        writeFile (folder.getChildFile ("Piano C4.wav"), SampleFileBytes::wavWithNote (60));
        writeFile (folder.getChildFile ("Piano D4.wav"), SampleFileBytes::wavWithNote (62));
        return folder;
    }
} // namespace

// A sample that no name places, given a root, a level and a start: the preset says them, and the
// render of it plays the sample from its start at that level.
TEST (BatchChoices, WritesAndPlaysTheVolumeAndStartChosen)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Pad");
    std::vector<float> silenceThenHalf (22050, 0.5f);
    std::fill (silenceThenHalf.begin(), silenceThenHalf.begin() + 1000, 0.0f);
    writeFile (folder.getChildFile ("pad.wav"), SynthesisedSounds::toWavFile (silenceThenHalf));
    writeFile (
        folder.getChildFile ("Pad.sorvane"),
        "Sorvane choices 1\nmode names\npitch-check off\n\nsample \"pad.wav\"\n  root 60\n  volume -6.0\n  start 1000\n");

    auto run = runBatchProcess ({ "Pad" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "");
    const auto preset = readBytes (folder.getChildFile ("Pad.dspreset"));
    EXPECT_NE (preset.find ("rootNote= \"60\" path= \"pad.wav\" volume= \"-6.0dB\" start= \"1000\"  />"),
               std::string::npos)
        << preset;

    run = runBatchProcess ({ "--render=60:127:0.2", "--release=0", "--output=pad-note.wav", "Pad" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    const auto audio = readWav (temp.get().getChildFile ("pad-note.wav"));
    ASSERT_GT (audio.getNumSamples(), 2000);

    // Equal-power pan in the middle, and -6 dB beside the template's -3 dB: from the first frames,
    // as the silence is skipped (the first few heard through the interpolator's window).
    const auto expected = 0.5 * std::pow (10.0, -9.0 / 20.0) * std::sqrt (0.5);
    EXPECT_GT (audio.getSample (0, 0), expected * 0.9);

    for (auto frame : { 100, 500, 1500 })
        EXPECT_NEAR (audio.getSample (0, frame), expected, 1e-3) << frame;

    // Without its choices it is a sample no name places.
    run = runBatchProcess ({ "--no-choices", "--map=names", "Pad" }, temp.get());
    EXPECT_EQ (run.status, 1);
    EXPECT_NE (run.err.find ("pad.wav: no note in the name"), std::string::npos) << run.err;
}

TEST (BatchChoices, TheFilesModeMapsAFolderGivenNoMapAndAChoiceForASampleGoneIsDropped)
{
    ScopedTempFolder temp;
    const auto folder = makePiano (temp);
    const std::string choices = "Sorvane choices 1\nmode names\npitch-check off\n\nsample \"Piano D4.wav\"\n  "
                                "left-out\n\nsample \"Piano E4.wav\"\n  pan 10\n";
    writeFile (folder.getChildFile ("Piano.sorvane"), choices);
    const auto presetFile = folder.getChildFile ("Piano.dspreset");

    auto run = runBatchProcess ({ "Piano" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err,
               "sorvane-batch: " + path (folder.getChildFile ("Piano E4.wav"))
                   + ": a choice kept for a sample no longer in the folder, dropped\n");
    EXPECT_EQ (readSamplePaths (presetFile), juce::StringArray { "Piano C4.wav" });
    EXPECT_EQ (readBytes (folder.getChildFile ("Piano.sorvane")), choices) << "sorvane-batch never writes it";

    // Given outright, the command line's options win: the order mode maps nothing, and the
    // names mode with its pitch check listens to samples that have nothing clear to say.
    run = runBatchProcess ({ "--map=order", "Piano" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "");
    EXPECT_EQ (readSamplePaths (presetFile), (juce::StringArray { "Piano C4.wav", "Piano D4.wav" }));

    run = runBatchProcess ({ "--no-choices", "Piano" }, temp.get());
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (run.err, "");
    EXPECT_NE (readBytes (presetFile).find ("loNote= \"61\" hiNote= \"61\""), std::string::npos) << "in order";
}

TEST (BatchChoices, ARefusedChoicesFileIsNamedLeftAsItIsAndNotUsed)
{
    ScopedTempFolder temp;
    const auto folder = makePiano (temp);
    const auto choicesFile = folder.getChildFile ("Piano.sorvane");
    const auto presetFile = folder.getChildFile ("Piano.dspreset");

    struct Case
    {
        std::string text, words;
    };

    const Case cases[] = {
        { "Sorvane choices 9\nmode drums\n",
          "the choices file is of a version this Sorvane does not know (Sorvane choices 9)" },
        { "Sorvane choices 1\nmode names\nsample \"Piano D4.wav\"\n  side middle\n",
          "the choices file cannot be read at line 4 (left, right or mono expected)" },
    };

    for (auto& c : cases)
    {
        writeFile (choicesFile, c.text);

        for (const auto& arguments : { std::vector<std::string> { "--map=names", "Piano" }, { "Piano" } })
        {
            const auto run = runBatchProcess (arguments, temp.get());
            ASSERT_EQ (run.status, 0) << run.err;
            EXPECT_EQ (run.err,
                       "sorvane-batch: " + path (choicesFile) + ": " + c.words
                           + ": it is left as it is, and the folder is mapped without it\n");
            EXPECT_EQ (readSamplePaths (presetFile), (juce::StringArray { "Piano C4.wav", "Piano D4.wav" }));
            EXPECT_EQ (readBytes (choicesFile), c.text);
        }
    }
}

// A kit shaped in Sorvane Map with Layers by loudness and Choke hats off: sorvane-batch writes
// from its choices file what those options write, and an option given outright wins over the file.
TEST (BatchChoices, AKitsLayersAndChokeComeFromItsChoicesFileUnlessGivenOutright)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Kit");
    const std::pair<const char*, double> hits[] = { { "SN_01.wav", 0.05 },
                                                    { "SN_02.wav", 0.1 },
                                                    { "SN_03.wav", 0.4 },
                                                    { "HH Closed.wav", 0.3 },
                                                    { "HH Open.wav", 0.3 } };

    for (auto& [name, level] : hits)
        writeFile (folder.getChildFile (name),
                   SynthesisedSounds::toWavFile (SynthesisedSounds::noise (0.3, level, 0.15, 7)));

    const auto presetFile = folder.getChildFile ("Kit.dspreset");
    const auto presetWith = [&] (std::vector<std::string> arguments)
    {
        arguments.push_back ("Kit");
        const auto run = runBatchProcess (arguments, temp.get());
        EXPECT_EQ (run.status, 0) << run.err;
        return readBytes (presetFile);
    };

    const auto shaped = presetWith ({ "--no-choices", "--map=drums", "--layers=loudness", "--no-choke" });
    const auto byNames = presetWith ({ "--no-choices", "--map=drums", "--no-choke" });
    const auto plain = presetWith ({ "--no-choices", "--map=drums" });
    ASSERT_NE (shaped, byNames);
    ASSERT_NE (byNames, plain);

    writeFile (folder.getChildFile ("Kit.sorvane"), "Sorvane choices 2\nmode drums\nlayers loudness\nchoke off\n");
    EXPECT_EQ (presetWith ({}), shaped);
    EXPECT_EQ (presetWith ({ "--map=drums" }), shaped);
    EXPECT_EQ (presetWith ({ "--map=drums", "--layers=names" }), byNames);

    // A file that says nothing of them maps as before it could.
    writeFile (folder.getChildFile ("Kit.sorvane"), "Sorvane choices 1\nmode drums\n");
    EXPECT_EQ (presetWith ({}), plain);
}
