// SPDX-License-Identifier: GPL-3.0-or-later
// sorvane-batch --render and --check, run as a user runs them.
#include "BatchProcess.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "batch/CommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvane;

namespace
{
    // A tone of a pitch that may lie between notes, as a 16-bit WAV file whose sampler chunk says
    // so, after the audio.
    std::string toneWithSamplerChunk (double midi, unsigned unityNote, unsigned pitchFraction)
    {
        using namespace SampleFileBytes;
        SynthesisedSounds::Tone tone;
        tone.midi = midi;
        tone.numPartials = 1;
        tone.seconds = 2.0;
        std::string pcm;

        for (auto sample : SynthesisedSounds::synthesise (tone))
            pcm += littleEndian ((unsigned) (std::uint16_t) (std::int16_t) std::lround (sample * 32767.0), 2);

        return wavFile ({ wavFormatChunk(), riffChunk ("data", pcm), wavSamplerChunk (unityNote, pitchFraction, {}) });
    }

    struct Rendered
    {
        juce::AudioBuffer<float> audio;
        double rate = 0;
        unsigned bits = 0;
    };

    Rendered readRendered (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        Rendered rendered;

        if (reader == nullptr)
            return rendered;

        rendered.rate = reader->sampleRate;
        rendered.bits = reader->bitsPerSample;
        rendered.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&rendered.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        return rendered;
    }

    void writeFile (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }
} // namespace

// A file sounding 30 cents sharp of its note, as its sampler chunk says: the plan tunes it, and
// the render of that plan plays every key in tune.
TEST (BatchRender, PlaysAFoldersPlanInTuneWithTheFilesTuning)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Flute");
    writeFile (folder.getChildFile ("flute.wav"), toneWithSamplerChunk (69.3, 69, 0x4ccccccd));

    for (const auto& [key, rate] : { std::pair<int, const char*> { 69, "44100" }, { 76, "48000" }, { 62, "44100" } })
    {
        const auto output = temp.get().getChildFile ("note.wav");
        const auto run = runBatchProcess ({ "--map=files",
                                            "--no-pitch-check",
                                            "--render=" + std::to_string (key) + ":127:1.5",
                                            "--release=0",
                                            std::string ("--rate=") + rate,
                                            "--output=note.wav",
                                            "Flute" },
                                          temp.get());
        ASSERT_EQ (run.status, 0) << run.err;
        EXPECT_EQ (run.out, path (output) + ": 1 note, 1.50 s at " + rate + " Hz\n");
        EXPECT_FALSE (folder.getChildFile ("Flute.dspreset").exists()) << "a render writes no preset";

        const auto rendered = readRendered (output);
        ASSERT_EQ (rendered.audio.getNumChannels(), 2);
        EXPECT_EQ (rendered.bits, 32u);
        EXPECT_EQ (rendered.rate, std::stod (rate));
        const auto hz =
            SynthesisedSounds::estimateFrequency (rendered.audio.getReadPointer (0) + 4800, 48000, rendered.rate);
        EXPECT_NEAR (1200.0 * std::log2 (hz / (440.0 * std::pow (2.0, (key - 69) / 12.0))), 0.0, 0.5) << key;
    }
}

TEST (BatchRender, PlaysAPresetsChordAndNamesWhatItDoesNotPlay)
{
    ScopedTempFolder temp;
    writeFile (temp.get().getChildFile ("a.wav"), SynthesisedSounds::toWavFile (std::vector<float> (22050, 0.5f)));
    temp.get()
        .getChildFile ("p.dspreset")
        .replaceWithText (
            "<DecentSampler><groups release=\"0\"><group><sample path=\"a.wav\" rootNote=\"60\" loNote=\"48\" "
            "hiNote=\"72\"/><sample path=\"gone.wav\" rootNote=\"40\" loNote=\"40\" hiNote=\"40\"/>"
            "</group></groups><effects><effect type=\"reverb\"/></effects></DecentSampler>");

    const auto run = runBatchProcess (
        { "--render=C3:127:0.25,E3,G3", "--middle-c=C3", "--output=chord.wav", "p.dspreset" }, temp.get());
    const auto name = path (temp.get().getChildFile ("p.dspreset"));
    EXPECT_EQ (run.status, 1) << "a sample left out of the render";
    EXPECT_EQ (run.err,
               "sorvane-batch: " + name + ": not played: effects: reverb\n" + "sorvane-batch: " + name
                   + ": gone.wav: cannot open it: No such file or directory\n");

    // Three voices of a constant, each 3 dB down in the middle, until C3's release at a quarter
    // of a second; the render goes on, a block at a time, until the notes held for a second are
    // released, E3 and G3 having played their sample to its end before.
    const auto rendered = readRendered (temp.get().getChildFile ("chord.wav"));
    EXPECT_GE (rendered.audio.getNumSamples(), 44100);
    EXPECT_LT (rendered.audio.getNumSamples(), 44100 + 512);
    EXPECT_NEAR (rendered.audio.getSample (0, 5000), 3 * 0.5 * std::sqrt (0.5), 1e-3);
    EXPECT_NEAR (rendered.audio.getSample (1, 12000), 2 * 0.5 * std::sqrt (0.5), 1e-3);
    EXPECT_EQ (rendered.audio.getMagnitude (18000, rendered.audio.getNumSamples() - 18000), 0.0f);
}

TEST (BatchRender, RefusesWhatTheCommandLineGetsWrong)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        { { "--render=60", "A" }, "option '--render' needs --output" },
        { { "--output=a.wav", "A" }, "option '--output' needs --render" },
        { { "--rate=48000", "A" }, "option '--rate' needs --render" },
        { { "--render=60", "--output=a.wav" }, "missing folder or preset operand" },
        { { "--render=60", "--output=a.wav", "A", "B" }, "option '--render' takes one folder or preset" },
        { { "--render=60", "--output=a.wav", "--check", "A" }, "options --render and --check are mutually exclusive" },
        { { "--render=60", "--output=a.wav", "--library=x.dslibrary", "A" },
          "option '--library' does not go with --render" },
        { { "--check" }, "missing preset operand" },
        { { "--check", "--dry-run", "A" }, "option '--dry-run' does not go with --check" },
        { { "--render=H4", "--output=a.wav", "A" },
          "invalid note 'H4' for --render: expected a note from 0 to 127, by number or by name such as C4" },
        { { "--render=60:0", "--output=a.wav", "A" },
          "invalid note '60:0' for --render: expected a velocity from 1 to 127" },
        { { "--render=60:9:0", "--output=a.wav", "A" },
          "invalid note '60:9:0' for --render: expected seconds above 0, up to 3600" },
        { { "--render=60", "--output=a.aiff", "A" }, "invalid output 'a.aiff': expected a file name ending in .wav" },
        { { "--render=60", "--output=a.wav", "--rate=100", "A" },
          "invalid rate '100': expected a whole number of Hz from 8000 to 384000" },
        { { "--render=60", "--output=a.wav", "--release=x", "A" },
          "invalid release 'x': expected seconds from 0 to 600" },
    };

    for (auto& c : cases)
    {
        const auto commandLine = parseBatchCommandLine (c.arguments);
        EXPECT_EQ (commandLine.action, CommandLineAction::usageError) << c.error;
        EXPECT_EQ (commandLine.error, c.error);
    }

    // Note names read with the middle C given, wherever it stands.
    const auto commandLine =
        parseBatchCommandLine ({ "--render=C3:90:2.5,61", "--output=a.wav", "--middle-c=C3", "p.dspreset" });
    ASSERT_EQ (commandLine.action, CommandLineAction::run) << commandLine.error;
    ASSERT_EQ (commandLine.options.render.size(), 2u);
    EXPECT_EQ (commandLine.options.render[0].note, 60);
    EXPECT_EQ (commandLine.options.render[0].velocity, 90);
    EXPECT_EQ (commandLine.options.render[0].seconds, 2.5);
    EXPECT_EQ (commandLine.options.render[1].note, 61);
}

TEST (BatchCheck, NamesWhatAPresetWouldNotPlayAsMeant)
{
    ScopedTempFolder temp;
    writeFile (temp.get().getChildFile ("Piano C4.wav"),
               SynthesisedSounds::toWavFile (std::vector<float> (1000, 0.5f)));
    writeFile (temp.get().getChildFile ("b.wav"), SynthesisedSounds::toWavFile (std::vector<float> (1000, 0.5f)));
    temp.get()
        .getChildFile ("p.dspreset")
        .replaceWithText (
            "<DecentSampler><ui><tab><labeled-knob label=\"Chorus\"><binding type=\"effect\" level=\"instrument\" "
            "position=\"1\" parameter=\"FX_MIX\"/></labeled-knob><labeled-knob label=\"Tone\"><binding type=\"amp\" "
            "level=\"group\" position=\"4\" parameter=\"AMP_VOLUME\"/></labeled-knob></tab></ui><groups><group>"
            "<sample path=\"piano c4.wav\" rootNote=\"60\" loNote=\"60\" hiNote=\"64\"/>"
            "<sample path=\"b.wav\" rootNote=\"62\" loNote=\"62\" hiNote=\"70\" loopStart=\"10\" loopEnd=\"1000\"/>"
            "<sample path=\"b.wav\" rootNote=\"80\" loNote=\"80\" hiNote=\"80\" seqPosition=\"2\" hiVel=\"300\"/>"
            "<sample path=\"../b.wav\" rootNote=\"90\" loNote=\"90\" hiNote=\"90\"/>"
            "</group></groups><effects><effect type=\"lowpass\"/></effects></DecentSampler>");
    temp.get()
        .getChildFile ("clean.dspreset")
        .replaceWithText ("<DecentSampler><groups><group><sample path=\"b.wav\" "
                          "rootNote=\"60\"/></group></groups></DecentSampler>");

    const auto run = runBatchProcess ({ "--check", "p.dspreset", "clean.dspreset" }, temp.get());
    const auto name = "sorvane-batch: " + path (temp.get().getChildFile ("p.dspreset")) + ": ";
    EXPECT_EQ (run.status, 1);
    EXPECT_EQ (run.out, path (temp.get().getChildFile ("clean.dspreset")) + ": plays as written, 1 sample\n");
    EXPECT_EQ (
        run.err,
        name + "sample 3 (b.wav): hiVel=\"300\" is not a whole number from 0 to 127, so it is left out\n" + name
            + "sample 1 (piano c4.wav): no such file; Piano C4.wav differs only in case, which Windows finds and Linux does not\n"
            + name + "sample 2 (b.wav): loopEnd 1000 lies past the sample's last frame, 999\n" + name
            + "sample 3 (b.wav): seqPosition 2 without a seqMode, so it plays every time\n" + name
            + "sample 4 (../b.wav): the path leads out of the preset's folder\n" + name
            + "sample 4 (../b.wav): no such file\n" + name
            + "sample 1 (piano c4.wav) and sample 2 (b.wav) both play keys 62-64 at velocities 0-127, with no "
              "round robin, layer or release trigger between them\n"
            + name + "the control 'Chorus' is bound to effect 1 of the instrument, which has 1 effect\n" + name
            + "the control 'Tone' is bound to group 4, and the preset has 1 group\n");
}

// What sorvane-batch writes plays as written.
TEST (BatchCheck, FindsNothingInThePresetsSorvaneWrites)
{
    ScopedTempFolder temp;
    const auto folder = temp.makeFolder ("Flute");
    writeFile (folder.getChildFile ("Flute C4.wav"), toneWithSamplerChunk (60, 60, 0));
    writeFile (folder.getChildFile ("Flute C5.wav"), toneWithSamplerChunk (72, 72, 0));

    for (const auto& mode : { "--map=order", "--map=names" })
    {
        ASSERT_EQ (runBatchProcess ({ mode, "--quiet", "Flute" }, temp.get()).status, 0);
        const auto run = runBatchProcess ({ "--check", "Flute/Flute.dspreset" }, temp.get());
        EXPECT_EQ (run.status, 0) << mode << ": " << run.err;
        EXPECT_EQ (run.err, "") << mode;
    }
}
