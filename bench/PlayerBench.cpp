// SPDX-License-Identifier: GPL-3.0-or-later
// The player's cost per voice: 128 voices of a looped sine at 44.1 kHz, each on its own key,
// rendered at 48 kHz through the windowed sinc, a block of 512 frames at a time, against the
// block's own time; the interpolator's error on a sine pitched a fifth up and an octave down;
// the time from a note-on to its first sound; and the memory a folder of 1,000 samples holds.

#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"

#include "player/PresetPlayer.h"
#include "player/PresetReading.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <unistd.h>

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

    void playVoices (benchmark::State& state, int numVoices, bool octaveUp)
    {
        const auto reading = readBenchPreset ("loopStart=\"1000\" loopEnd=\"86999\" loopEnabled=\"true\"");
        SampleStore store;
        PresetPlayer player (reading, store, outputRate);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi, none;

        for (int i = 0; i < numVoices; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, octaveUp ? 72 : i, (juce::uint8) 100), 0);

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

    // Each on its own key from 0 up, half of them above the root (widening the kernel up to four
    // times), or all an octave up (twice).
    void voices (benchmark::State& state) { playVoices (state, (int) state.range (0), false); }
    void voicesAnOctaveUp (benchmark::State& state) { playVoices (state, (int) state.range (0), true); }

    BENCHMARK (voices)->Arg (1)->Arg (128)->Unit (benchmark::kMicrosecond)->Repetitions (5);
    BENCHMARK (voicesAnOctaveUp)->Arg (128)->Unit (benchmark::kMicrosecond)->Repetitions (5);

    /** What a 441 Hz sample's 15 kHz sine plays an octave up at 44.1 kHz: all of it would fold back
        past Nyquist; against the sine, in dB.
    */
    double aliasingAnOctaveUp()
    {
        std::vector<float> samples (88200);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) (0.5 * std::sin (twoPi * 15000.0 * (double) i / SynthesisedSounds::sampleRate));

        const auto bytes = SynthesisedSounds::toWavFile (samples);
        benchRoot.getChildFile ("15k.wav").replaceWithData (bytes.data(), bytes.size());
        const auto reading = readPreset ("<DecentSampler><groups><group><sample path=\"15k.wav\" rootNote=\"60\" "
                                         "loNote=\"72\" hiNote=\"72\" ampVelTrack=\"0\"/></group></groups>"
                                         "</DecentSampler>",
                                         benchRoot);
        SampleStore store;
        PresetPlayer player (reading, store, SynthesisedSounds::sampleRate);
        juce::AudioBuffer<float> audio (2, 40000);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127), 0);

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            player.renderBlock (audio,
                                start,
                                juce::jmin (blockSize, audio.getNumSamples() - start),
                                start == 0 ? midi : juce::MidiBuffer());
            store.waitUntilStreamed();
        }

        const auto level = 0.5 * std::cos (juce::MathConstants<double>::pi / 4);
        return juce::Decibels::gainToDecibels (audio.getRMSLevel (0, 2000, 36000) / (level / std::sqrt (2.0)));
    }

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

    /** A cosine at full level from its first frame, recorded at the rate given: 16-bit mono. */
    void writeCosine (const juce::File& file, double rate)
    {
        std::vector<float> samples (22050);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) (0.5 * std::cos (twoPi * 441.0 * (double) i / rate));

        // The helper writes 44.1 kHz: the format chunk's rate and byte rate are set over it.
        auto bytes = SynthesisedSounds::toWavFile (samples);
        bytes.replace (24, 4, SampleFileBytes::littleEndian ((unsigned) rate, 4));
        bytes.replace (28, 4, SampleFileBytes::littleEndian ((unsigned) rate * 2, 4));
        file.replaceWithData (bytes.data(), bytes.size());
    }

    struct FirstSound
    {
        int firstNonSilent = -1, firstAtHalf = -1;
    };

    /** Where a note-on at the start of a block is first heard in it: its first sample that is not
        silent, and its first at half the level it settles at.
    */
    FirstSound firstSound (const juce::String& sampleName)
    {
        const auto reading = readPreset ("<DecentSampler><groups><group><sample path=\"" + sampleName
                                             + "\" rootNote=\"60\" loNote=\"0\" hiNote=\"127\" attack=\"0\" "
                                               "ampVelTrack=\"0\"/></group></groups></DecentSampler>",
                                         benchRoot);
        SampleStore store;
        PresetPlayer player (reading, store, outputRate);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer none, midi;

        // A block of nothing first, as a device plays before a key is pressed.
        block.clear();
        player.renderBlock (block, 0, blockSize, none);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        block.clear();
        player.renderBlock (block, 0, blockSize, midi);

        const auto level = 0.5 * std::cos (juce::MathConstants<double>::pi / 4);
        FirstSound found;

        for (int i = 0; i < blockSize; ++i)
        {
            const auto value = std::abs (block.getSample (0, i));

            if (found.firstNonSilent < 0 && value > 0.0f)
                found.firstNonSilent = i;

            if (found.firstAtHalf < 0 && value >= 0.5 * level)
                found.firstAtHalf = i;
        }

        return found;
    }

    /** The process's resident memory, in bytes. */
    double residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        double total = 0, resident = 0;
        statm >> total >> resident;
        return resident * (double) sysconf (_SC_PAGESIZE);
    }

    constexpr int numKeys = 125, numLayers = 8;

    /** 1,000 tones of half a second, 16-bit mono at 44.1 kHz, each a zone of its own: 125 keys of
        eight velocity layers.
    */
    juce::String writeThousandSamples (const juce::File& folder)
    {
        folder.createDirectory();
        juce::String groups;

        for (int layer = 0; layer < numLayers; ++layer)
        {
            groups << "<group loVel=\"" << juce::jmax (1, layer * 16) << "\" hiVel=\"" << layer * 16 + 15 << "\">";

            for (int key = 0; key < numKeys; ++key)
            {
                SynthesisedSounds::Tone tone;
                tone.midi = 36 + (key % 48);
                tone.seconds = 0.5;
                const auto bytes =
                    SynthesisedSounds::toWavFile (SynthesisedSounds::synthesise (tone, (std::uint32_t) (layer + 1)));
                const auto name = "tone " + juce::String (layer) + " " + juce::String (key) + ".wav";
                folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
                groups << "<sample path=\"" << name << "\" rootNote=\"" << key << "\" loNote=\"" << key
                       << "\" hiNote=\"" << key << "\"/>";
            }

            groups << "</group>";
        }

        return "<DecentSampler><groups>" + groups + "</groups></DecentSampler>";
    }

    double megabytes (double bytes) { return bytes / 1048576.0; }

    /** The memory held for the 1,000 samples once the player is built, while each plays, and once
        every voice has ended.
    */
    void printThousandSamplesMemory()
    {
        const auto folder = benchRoot.getChildFile ("thousand");
        const auto text = writeThousandSamples (folder);
        const auto reading = readPreset (text, folder);
        const auto before = residentBytes();
        SampleStore store;
        PresetPlayer player (reading, store, outputRate);
        const auto built = residentBytes();
        const auto heads = (double) store.getHeadBytes();

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer none;
        int mostVoices = 0;

        // A layer at a time (125 voices), each held until its samples are streamed in whole, then
        // released until its voices end; the next layer starts while the last one's frames linger.
        for (int layer = 0; layer < numLayers; ++layer)
        {
            juce::MidiBuffer on, off;
            off.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            for (int key = 0; key < numKeys; ++key)
                on.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (layer * 16 + 8)), 0);

            block.clear();
            player.renderBlock (block, 0, blockSize, on);
            store.waitUntilStreamed();
            mostVoices = juce::jmax (mostVoices, player.getNumActiveVoices());
            player.renderBlock (block, 0, blockSize, off);

            for (int i = 0; i < 10000 && player.getNumActiveVoices() > 0; ++i)
                player.renderBlock (block, 0, blockSize, none);
        }

        const auto playing = residentBytes();
        const auto streamed = (double) store.getStreamedBytes();

        const auto endedAt = juce::Time::getMillisecondCounterHiRes();

        while (store.getStreamedBytes() > 0 && juce::Time::getMillisecondCounterHiRes() - endedAt < 10000)
            juce::Thread::sleep (5);

        const auto letGoMs = juce::Time::getMillisecondCounterHiRes() - endedAt;
        const auto ended = residentBytes();
        double frames = 0;

        for (int i = 0; i < store.size(); ++i)
            frames += (double) (store.get (i).numFrames * store.get (i).numChannels);

        std::printf ("  1,000 samples of 0.5 s, mono 16-bit at 44.1 kHz (%.1f MB of files, %.1f MB as floats), the "
                     "process's resident memory against before the store (the store's own count):\n",
                     megabytes ((double) store.size() * (double) folder.getChildFile ("tone 0 0.wav").getSize()),
                     megabytes (frames * sizeof (float)));
        std::printf ("    the player built: %.1f MB (heads %.1f MB)\n", megabytes (built - before), megabytes (heads));
        std::printf ("    every sample played, %d voices at a time, its streamed frames not let go yet: %.1f MB (heads "
                     "%.1f MB + streamed %.1f MB)\n",
                     mostVoices,
                     megabytes (playing - before),
                     megabytes (heads),
                     megabytes (streamed));
        std::printf ("    every voice ended, the streamed frames let go %.0f ms later: %.1f MB (heads %.1f MB + "
                     "streamed %.1f MB)\n",
                     letGoMs,
                     megabytes (ended - before),
                     megabytes ((double) store.getHeadBytes()),
                     megabytes ((double) store.getStreamedBytes()));
    }

    /** The median of five times, in milliseconds, of what the function does. */
    template <typename Function>
    double medianMilliseconds (Function&& function)
    {
        std::vector<double> times;

        for (int i = 0; i < 5; ++i)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            function();
            times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        }

        std::sort (times.begin(), times.end());
        return times[2];
    }

    /** An audition's rebuild of the 1,000 samples' player beside the one playing: reading every
        head afresh, and with the heads kept, after an edit of the plan and after one sample changed.
    */
    void printThousandSamplesRebuild()
    {
        const auto folder = benchRoot.getChildFile ("thousand");
        const auto text = writeThousandSamples (folder);
        auto heads = std::make_shared<SampleHeads>();
        const auto rebuild = [&] (std::shared_ptr<SampleHeads> using_)
        {
            const auto reading = readPreset (text, folder);
            SampleStore store (std::move (using_));
            PresetPlayer player (reading, store, outputRate);
            benchmark::DoNotOptimize (player.getNumActiveVoices());
        };

        const auto fresh = medianMilliseconds ([&] { rebuild (std::make_shared<SampleHeads>()); });

        // The one playing holds the heads, as the audition's does while the next is built.
        const auto playingReading = readPreset (text, folder);
        SampleStore playingStore (heads);
        PresetPlayer playingPlayer (playingReading, playingStore, outputRate);
        const auto kept = medianMilliseconds ([&] { rebuild (heads); });

        int changed = 0;
        const auto oneChanged = medianMilliseconds (
            [&]
            {
                // The sample is written again, with a time of its own.
                const auto file = folder.getChildFile ("tone 0 0.wav");
                file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (++changed));
                rebuild (heads);
            });

        std::printf (
            "  rebuilding the 1,000 samples' player beside the one playing (the preset's reading, the store and "
            "the player; median of 5): %.1f ms reading every head, %.1f ms with the heads kept after an edit of "
            "the plan, %.1f ms after one sample's file changed\n",
            fresh,
            kept,
            oneChanged);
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
        writeCosine (scratchFolder.getChildFile ("cosine 44100.wav"), 44100.0);
        writeCosine (scratchFolder.getChildFile ("cosine 48000.wav"), 48000.0);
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

        const auto up = reporter.median ("voicesAnOctaveUp/128/repeats:5");
        std::printf (
            "  128 voices an octave up at 48 kHz, the kernel widened to 32 taps: %.1f us a block of %d, %.2f%% of one "
            "core (%.1f ns a voice a frame)\n",
            up,
            blockSize,
            100.0 * up / blockMicroseconds,
            up * 1000.0 / blockSize / 128);
        std::printf ("  aliasing, a 15 kHz sine at 44.1 kHz played an octave up: %.1f dB against the sine (all of it "
                     "would fold back)\n",
                     aliasingAnOctaveUp());

        for (const auto& [key, what] : { std::pair<int, const char*> { 67, "a fifth up" }, { 48, "an octave down" } })
            std::printf ("  interpolation, a 441 Hz sine %s: worst error %.1f dB against the tone\n",
                         what,
                         interpolationError (key));

        for (const auto rate : { 48000, 44100 })
        {
            const auto found = firstSound ("cosine " + juce::String (rate) + ".wav");
            std::printf (
                "  a note-on at a block's start, attack 0, a sample at %.1f kHz played at 48 kHz in blocks of %d: "
                "first sound at sample %d of the block, half its level at sample %d (goal: within the block)\n",
                rate / 1000.0,
                blockSize,
                found.firstNonSilent,
                found.firstAtHalf);
        }

        printThousandSamplesMemory();
        printThousandSamplesRebuild();
    };
    return program;
}
