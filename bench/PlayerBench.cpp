// SPDX-License-Identifier: GPL-3.0-or-later
// The player's cost per voice: 128 voices of a looped sine at 44.1 kHz, each on its own key,
// rendered at 48 kHz through the windowed sinc, a block of 512 frames at a time, against the
// block's own time; and the interpolator's error on a sine pitched a fifth up and an octave down.

#include "SynthesisedSounds.h"

#include "player/PresetPlayer.h"
#include "player/PresetReading.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

using namespace sorvane;

namespace
{
    juce::File benchRoot;
    constexpr double outputRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double twoPi = 6.283185307179586;

    // A sine of whole periods of 100 frames, looped over all but its first and last thousand.
    void writeLoopedSine (const juce::File& file, double hz = 441.0)
    {
        std::vector<float> samples (88200);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) (0.5 * std::sin (twoPi * hz * (double) i / SynthesisedSounds::sampleRate));

        const auto bytes = SynthesisedSounds::toWavFile (samples);
        file.replaceWithData (bytes.data(), bytes.size());
    }

    PresetReading readBenchPreset (const char* sampleAttributes)
    {
        return readPreset (
            "<DecentSampler><groups><group><sample path=\"sine.wav\" rootNote=\"60\" loNote=\"0\" hiNote=\"127\" "
                + juce::String (sampleAttributes) + "/></group></groups></DecentSampler>",
            benchRoot);
    }

    void voices (benchmark::State& state)
    {
        const auto numVoices = (int) state.range (0);
        const auto reading = readBenchPreset ("loopStart=\"1000\" loopEnd=\"86999\" loopEnabled=\"true\"");
        SampleStore store;
        PresetPlayer player (reading, store, outputRate);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi, none;

        for (int i = 0; i < numVoices; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, i, (juce::uint8) 100), 0);

        player.renderBlock (block, 0, blockSize, midi);
        store.waitUntilStreamed();

        for (auto _ : state)
        {
            block.clear();
            player.renderBlock (block, 0, blockSize, none);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        if (player.getNumActiveVoices() != numVoices)
            state.SkipWithError ("voices ended before the run did");

        state.counters["voices"] = player.getNumActiveVoices();
    }

    BENCHMARK (voices)->Arg (1)->Arg (128)->Unit (benchmark::kMicrosecond)->Repetitions (5);

    // The worst difference between what a key plays and the exact sine at its pitch, against
    // the sine's level, in dB.
    double interpolationError (int key)
    {
        const auto reading =
            readBenchPreset ("loopStart=\"1000\" loopEnd=\"86999\" loopEnabled=\"true\" ampVelTrack=\"0\"");
        SampleStore store;
        PresetPlayer player (reading, store, SynthesisedSounds::sampleRate);
        const int numFrames = 40000;
        juce::AudioBuffer<float> audio (2, numFrames);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 127), 0);

        for (int start = 0; start < numFrames; start += blockSize)
        {
            player.renderBlock (
                audio, start, juce::jmin (blockSize, numFrames - start), start == 0 ? midi : juce::MidiBuffer());
            store.waitUntilStreamed();
        }

        const auto ratio = std::pow (2.0, (key - 60) / 12.0);
        const auto level = 0.5 * std::cos (juce::MathConstants<double>::pi / 4);
        double worst = 0;

        for (int i = 100; i < numFrames; ++i)
            worst =
                juce::jmax (worst,
                            std::abs (audio.getSample (0, i)
                                      - level * std::sin (twoPi * 441.0 * ratio * i / SynthesisedSounds::sampleRate)));

        return juce::Decibels::gainToDecibels (worst / level);
    }
} // namespace

BenchProgram benchProgram()
{
    BenchProgram program;
    program.scratchFolderName = "sorvane-player-bench";
    program.setUp = [] (const juce::File& scratchFolder)
    {
        benchRoot = scratchFolder;
        writeLoopedSine (scratchFolder.getChildFile ("sine.wav"));
        return nullptr;
    };
    program.figuresHeading = "Figures";
    program.printFigures = [] (const RecordingReporter& reporter)
    {
        const auto blockMicroseconds = blockSize / outputRate * 1e6;

        for (const auto numVoices : { 1, 128 })
        {
            const auto name = "voices/" + std::to_string (numVoices) + "/repeats:5";
            const auto microseconds = reporter.median (name);
            std::printf ("  %d voice%s at 48 kHz: %.1f us a block of %d, %.2f%% of one core (%.1f ns a voice a frame; "
                         "goal for 128: real time with room to spare)\n",
                         numVoices,
                         numVoices == 1 ? "" : "s",
                         microseconds,
                         blockSize,
                         100.0 * microseconds / blockMicroseconds,
                         microseconds * 1000.0 / blockSize / numVoices);
        }

        for (const auto& [key, what] : { std::pair<int, const char*> { 67, "a fifth up" }, { 48, "an octave down" } })
            std::printf ("  interpolation, a 441 Hz sine %s: worst error %.1f dB against the tone\n",
                         what,
                         interpolationError (key));
    };
    return program;
}
