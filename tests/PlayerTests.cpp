// SPDX-License-Identifier: GPL-3.0-or-later
// The player against sounds the tests lay out themselves: pitch, loops, crossfades, envelopes,
// velocity, round robins, tags, the pedal, release triggers, and no allocation while it renders.
#include "CountingAllocator.h"
#include "SampleFileBytes.h"
#include "SynthesisedSounds.h"
#include "TestHelpers.h"

#include "player/OfflineRender.h"
#include "player/PresetCheck.h"
#include "player/PresetPlayer.h"
#include "player/PresetReading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace sorvane;

    constexpr double twoPi = 6.283185307179586;

    void writeSound (const juce::File& file, const std::vector<float>& samples)
    {
        const auto bytes = SynthesisedSounds::toWavFile (samples);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    std::vector<float> sine (double hz, int numFrames, double level = 0.5)
    {
        std::vector<float> samples ((size_t) numFrames);

        for (int i = 0; i < numFrames; ++i)
            samples[(size_t) i] = (float) (level * std::sin (twoPi * hz * i / SynthesisedSounds::sampleRate));

        return samples;
    }

    juce::String preset (const juce::String& groups, const juce::String& groupsAttributes = {})
    {
        return "<?xml version=\"1.0\"?>\n<DecentSampler><groups " + groupsAttributes + ">" + groups
               + "</groups></DecentSampler>";
    }

    RenderResult render (const juce::String& text,
                         const juce::File& folder,
                         std::vector<RenderedNote> notes,
                         double rate = 44100.0,
                         std::optional<double> release = 0.0)
    {
        RenderRequest request;
        request.notes = std::move (notes);
        request.rate = rate;
        request.release = release;
        return renderPreset (readPreset (text, folder), request);
    }

    double cents (double hz, double expectedHz) { return 1200.0 * std::log2 (hz / expectedHz); }

    float at (const RenderResult& result, double seconds, int channel = 0)
    {
        return result.audio.getSample (channel, (int) std::lround (seconds * result.sampleRate));
    }

    TEST (Player, EveryKeyOfARangeSoundsAtItsEqualTemperedPitch)
    {
        ScopedTempFolder folder;
        writeSound (folder.get().getChildFile ("a.wav"), sine (440.0, 88200));
        const auto text =
            preset ("<group><sample path=\"a.wav\" rootNote=\"69\" loNote=\"45\" hiNote=\"93\"/></group>");

        // At the sample's own rate and at another, which the voices convert to.
        for (const auto rate : { 44100.0, 48000.0 })
        {
            double worst = 0;

            for (int key = 45; key <= 93; ++key)
            {
                const auto result = render (text, folder.get(), { { key, 127, 0.9 } }, rate);
                const auto start = (int) (0.1 * rate), length = (int) (0.7 * rate);
                const auto hz =
                    SynthesisedSounds::estimateFrequency (result.audio.getReadPointer (0) + start, length, rate);
                const auto error = cents (hz, 440.0 * std::pow (2.0, (key - 69) / 12.0));
                worst = juce::jmax (worst, std::abs (error));
                EXPECT_LT (std::abs (error), 0.5) << "key " << key << " at " << rate << " Hz";
            }

            std::cout << "worst pitch error at " << rate << " Hz: " << worst << " cents\n";
        }
    }

    TEST (Player, PlaysTheTuningOfTheLineTheGroupAndThePreset)
    {
        ScopedTempFolder folder;
        writeSound (folder.get().getChildFile ("a.wav"), sine (440.0, 88200));

        const struct
        {
            const char *groupsAttributes, *groupAttributes, *sampleAttributes;
            double semitones;
        } cases[] = { { "", "", "tuning=\"0.37\"", 0.37 },
                      { "", "", "tuning=\"-1.05\"", -1.05 },
                      { "", "groupTuning=\"2\"", "tuning=\"-0.5\"", 1.5 },
                      { "globalTuning=\"-12\"", "", "", -12.0 } };

        for (auto& c : cases)
        {
            const auto text =
                preset ("<group " + juce::String (c.groupAttributes) + "><sample path=\"a.wav\" rootNote=\"69\" "
                            + c.sampleAttributes + "/></group>",
                        c.groupsAttributes);
            const auto result = render (text, folder.get(), { { 69, 127, 0.9 } });
            const auto hz =
                SynthesisedSounds::estimateFrequency (result.audio.getReadPointer (0) + 4410, 30870, 44100.0);
            EXPECT_LT (std::abs (cents (hz, 440.0 * std::pow (2.0, c.semitones / 12.0))), 0.5) << c.sampleAttributes;
        }
    }

    TEST (Player, ALoopedSinePlaysOnSeamlesslyPastItsLoop)
    {
        // 441 Hz is 100 frames a period; the loop holds 20 of them and the sample ends soon after.
        ScopedTempFolder folder;
        writeSound (folder.get().getChildFile ("loop.wav"), sine (441.0, 4000));
        const auto text = preset ("<group><sample path=\"loop.wav\" rootNote=\"60\" loopStart=\"1000\" "
                                  "loopEnd=\"2999\" loopEnabled=\"true\"/></group>");
        const auto result = render (text, folder.get(), { { 60, 127, 1.0 } });
        ASSERT_GE (result.audio.getNumSamples(), 44100);

        // Centred, a mono sample plays 3 dB down on each side.
        double worst = 0;

        for (int i = 100; i < 44100; ++i)
        {
            const auto expected = 0.5 * std::cos (juce::MathConstants<double>::pi / 4) * std::sin (twoPi * i / 100.0);
            worst = juce::jmax (worst, std::abs (result.audio.getSample (0, i) - expected));
        }

        std::cout << "largest error over the loop: " << juce::Decibels::gainToDecibels (worst / 0.354) << " dB\n";
        EXPECT_LT (worst, 0.354 * 0.001); // 60 dB below the tone, where a jump at the loop is a tenth of it
    }

    TEST (Player, ACrossfadedLoopFadesAsItsModeSays)
    {
        // Where the audio before the loop matches its end, a linear fade keeps the level and an
        // equal-power one lifts it by up to 3 dB in the middle.
        ScopedTempFolder folder;
        writeSound (folder.get().getChildFile ("loop.wav"), sine (441.0, 4000));

        const struct
        {
            const char* mode;
            double peakLift;
        } cases[] = { { "linear", 1.0 }, { "equal_power", std::sqrt (2.0) } };

        for (auto& c : cases)
        {
            const auto text =
                preset ("<group><sample path=\"loop.wav\" rootNote=\"60\" loopStart=\"1000\" loopEnd=\"2999\" "
                        "loopEnabled=\"true\" loopCrossfade=\"800\" loopCrossfadeMode=\""
                        + juce::String (c.mode) + "\"/></group>");
            const auto result = render (text, folder.get(), { { 60, 127, 0.5 } });
            const auto range = result.audio.findMinMax (0, 2200, 800); // the fade: frames 2200 to 2999
            EXPECT_NEAR (range.getEnd() / 0.3536, c.peakLift, 0.02) << c.mode;
        }
    }

    TEST (Player, EnvelopesAndVelocityShapeTheLevel)
    {
        // A constant sample, so that the level heard is the envelope's times the gains.
        ScopedTempFolder folder;
        writeSound (folder.get().getChildFile ("dc.wav"), std::vector<float> (88200, 0.5f));
        const auto centre = 0.5 * std::cos (juce::MathConstants<double>::pi / 4);

        const struct
        {
            const char* attributes;
            int velocity;
            double seconds, expected; ///< at this time, this fraction of the sample's level
        } cases[] = {
            { "attack=\"0.1\" decay=\"0.1\" sustain=\"0.5\" release=\"0.2\"", 127, 0.05, 0.5 },
            { "attack=\"0.1\" decay=\"0.1\" sustain=\"0.5\" release=\"0.2\"", 127, 0.15, 0.75 },
            { "attack=\"0.1\" decay=\"0.1\" sustain=\"0.5\" release=\"0.2\"", 127, 0.4, 0.5 },
            { "attack=\"0.1\" decay=\"0.1\" sustain=\"0.5\" release=\"0.2\"", 127, 0.6, 0.25 }, // released at 0.5
            { "attack=\"0.1\" decay=\"0.1\" sustain=\"0.5\" release=\"0.2\"", 127, 0.71, 0.0 },
            { "release=\"0\" ampVelTrack=\"1\"", 64, 0.2, 64.0 / 127 },
            { "release=\"0\" ampVelTrack=\"0.5\"", 64, 0.2, 0.5 + 0.5 * 64 / 127 },
            { "release=\"0\" ampVelTrack=\"0\"", 1, 0.2, 1.0 },
            { "release=\"0\" volume=\"-6dB\"", 127, 0.2, std::pow (10.0, -6.0 / 20) },
            { "release=\"0\" volume=\"0.25\"", 127, 0.2, 0.25 },
        };

        for (auto& c : cases)
        {
            const auto text =
                preset ("<group><sample path=\"dc.wav\" rootNote=\"60\" " + juce::String (c.attributes) + "/></group>");
            const auto result = render (text, folder.get(), { { 60, c.velocity, 0.5 } }, 44100.0, 0.3);
            EXPECT_NEAR (at (result, c.seconds) / centre, c.expected, 0.002) << c.attributes << " at " << c.seconds;
        }
    }

    TEST (Player, PansWithEqualPower)
    {
        ScopedTempFolder folder;
        writeSound (folder.get().getChildFile ("dc.wav"), std::vector<float> (44100, 0.5f));

        for (const auto pan : { -100.0, -50.0, 0.0, 100.0 })
        {
            const auto text =
                preset ("<group><sample path=\"dc.wav\" rootNote=\"60\" pan=\"" + juce::String (pan) + "\"/></group>");
            const auto result = render (text, folder.get(), { { 60, 127, 0.5 } });
            const auto angle = (pan + 100) / 200 * juce::MathConstants<double>::pi / 2;
            EXPECT_NEAR (at (result, 0.2, 0), 0.5 * std::cos (angle), 1e-3) << pan;
            EXPECT_NEAR (at (result, 0.2, 1), 0.5 * std::sin (angle), 1e-3) << pan;
        }
    }

    // Three takes of a note at the levels 0.1, 0.2 and 0.3, the note played again and again; the
    // level of each heard.
    std::vector<double> playTakes (const char* seqMode, int numNotes)
    {
        ScopedTempFolder folder;
        juce::String samples;

        for (int take = 1; take <= 3; ++take)
        {
            const auto name = "take" + juce::String (take) + ".wav";
            writeSound (folder.get().getChildFile (name), std::vector<float> (44100, 0.1f * (float) take));
            samples << "<sample path=\"" << name << "\" rootNote=\"60\" seqPosition=\"" << take << "\"/>";
        }

        const auto reading = readPreset (
            preset ("<group seqMode=\"" + juce::String (seqMode) + "\" release=\"0\">" + samples + "</group>"),
            folder.get());
        SampleStore store;
        PresetPlayer player (reading, store, 44100.0);
        juce::AudioBuffer<float> block (2, 1000);
        std::vector<double> levels;

        for (int i = 0; i < numNotes; ++i)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 900);
            block.clear();
            player.renderBlock (block, 0, 1000, midi);
            levels.push_back (
                std::round (block.getSample (0, 500) / std::cos (juce::MathConstants<double>::pi / 4) * 10) / 10);
        }

        return levels;
    }

    TEST (Player, RoundRobinsTakeTurnsAsTheirModeSays)
    {
        EXPECT_EQ (playTakes ("round_robin", 5), (std::vector<double> { 0.1, 0.2, 0.3, 0.1, 0.2 }));
        EXPECT_EQ (playTakes ("always", 2), (std::vector<double> { 0.6, 0.6 }));

        const auto random = playTakes ("random", 60), trueRandom = playTakes ("true_random", 60);

        for (size_t i = 1; i < random.size(); ++i)
            EXPECT_NE (random[i], random[i - 1]) << "random played the same take twice in a row at " << i;

        for (const auto level : { 0.1, 0.2, 0.3 })
        {
            EXPECT_NE (std::find (random.begin(), random.end(), level), random.end());
            EXPECT_NE (std::find (trueRandom.begin(), trueRandom.end(), level), trueRandom.end());
        }

        const auto repeats = std::adjacent_find (trueRandom.begin(), trueRandom.end());
        EXPECT_NE (repeats, trueRandom.end()) << "true_random, in 60 notes of 3 takes, never repeated one";
    }

    TEST (Player, TagsSilenceThePedalHoldsAndReleaseTriggersSoundAtTheEnd)
    {
        ScopedTempFolder folder;
        writeSound (folder.get().getChildFile ("dc.wav"), std::vector<float> (88200, 0.5f));
        const auto text = preset (
            "<group release=\"0\">"
            "<sample path=\"dc.wav\" rootNote=\"46\" loNote=\"46\" hiNote=\"46\" tags=\"hat\" silencedByTags=\"hat\"/>"
            "<sample path=\"dc.wav\" rootNote=\"42\" loNote=\"42\" hiNote=\"42\" tags=\"hat\" volume=\"0.5\"/>"
            "<sample path=\"dc.wav\" rootNote=\"60\" loNote=\"60\" hiNote=\"60\"/>"
            "<sample path=\"dc.wav\" rootNote=\"61\" loNote=\"61\" hiNote=\"61\" trigger=\"release\"/>"
            "</group>");
        const auto reading = readPreset (text, folder.get());
        SampleStore store;
        PresetPlayer player (reading, store, 44100.0);
        juce::AudioBuffer<float> block (2, 1000);
        const auto centre = 0.5f * std::cos (juce::MathConstants<float>::pi / 4);

        const struct
        {
            std::vector<std::pair<juce::MidiMessage, int>> events;
            float level; ///< at the end of the block, of the sample's level centred
            const char* what;
        } steps[] = {
            { { { juce::MidiMessage::noteOn (1, 46, (juce::uint8) 127), 0 } }, 1.0f, "open hat" },
            { { { juce::MidiMessage::noteOn (1, 42, (juce::uint8) 127), 100 } },
              0.5f,
              "closed hat stops the open one" },
            { { { juce::MidiMessage::allNotesOff (1), 0 } }, 0.0f, "all notes off" },
            { { { juce::MidiMessage::controllerEvent (1, 64, 127), 0 },
                { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 10 },
                { juce::MidiMessage::noteOff (1, 60), 20 } },
              1.0f,
              "pedal holds a released note" },
            { { { juce::MidiMessage::controllerEvent (1, 64, 0), 0 } }, 0.0f, "pedal up ends it" },
            { { { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 127), 0 } },
              0.0f,
              "release trigger silent while held" },
            { { { juce::MidiMessage::noteOff (1, 61), 0 } }, 1.0f, "release trigger sounds at note off" },
        };

        for (auto& step : steps)
        {
            juce::MidiBuffer midi;

            for (auto& [message, position] : step.events)
                midi.addEvent (message, position);

            block.clear();
            player.renderBlock (block, 0, 1000, midi);
            EXPECT_NEAR (block.getSample (0, 999) / centre, step.level, 1e-3) << step.what;
        }
    }

    double rmsOf (const RenderResult& result, double from, double to)
    {
        const auto start = (int) (from * result.sampleRate), end = (int) (to * result.sampleRate);
        double sum = 0;

        for (int i = start; i < end; ++i)
            sum += juce::square ((double) result.audio.getSample (0, i));

        return std::sqrt (sum / juce::jmax (1, end - start));
    }

    // The gains a low-pass effect's response gives a steady tone, from the analog filters the
    // effects are made from: the 2-pole one through the bilinear transform's warped frequency, the
    // single pole by impulse invariance.
    double twoPoleGain (double hz, double cutoff, double q, double rate)
    {
        const auto w = std::tan (juce::MathConstants<double>::pi * hz / rate)
                       / std::tan (juce::MathConstants<double>::pi * cutoff / rate);
        return 1.0 / std::sqrt (juce::square (1.0 - w * w) + juce::square (w / q));
    }

    double onePoleGain (double hz, double cutoff, double rate)
    {
        const auto p = std::exp (-twoPi * cutoff / rate);
        const auto phase = twoPi * hz / rate;
        return (1.0 - p) / std::sqrt (juce::square (1.0 - p * std::cos (phase)) + juce::square (p * std::sin (phase)));
    }

    TEST (Player, ALowPassEffectTakesOffWhatItsResponseSaysAboveItsCutoffAndPassesWhatIsBelow)
    {
        ScopedTempFolder folder;
        const struct
        {
            const char *groupEffects, *instrumentEffects;
            double (*gain) (double hz);
        } cases[] = {
            { "<effect type=\"lowpass\" frequency=\"1000\" resonance=\"0.7\"/>",
              "",
              [] (double hz) { return twoPoleGain (hz, 1000, 0.7, 44100); } },
            { "<effect type=\"lowpass_4pl\" frequency=\"2000\" resonance=\"3\"/>",
              "",
              [] (double hz) { return twoPoleGain (hz, 2000, 3, 44100); } },
            { "",
              "<effect type=\"lowpass_1pl\" frequency=\"500\"/>",
              [] (double hz) { return onePoleGain (hz, 500, 44100); } },
            // The group's and the instrument's both, one after the other.
            { "<effect type=\"lowpass\" frequency=\"3000\"/>",
              "<effect type=\"lowpass\" frequency=\"3000\"/><effect type=\"reverb\"/>",
              [] (double hz) { return juce::square (twoPoleGain (hz, 3000, 0.7, 44100)); } },
        };

        for (const auto hz : { 200.0, 1900.0, 6000.0 })
        {
            writeSound (folder.get().getChildFile ("a.wav"), sine (hz, 44100));
            const auto plain = rmsOf (render (preset ("<group><sample path=\"a.wav\" rootNote=\"60\"/></group>"),
                                              folder.get(),
                                              { { 60, 127, 0.9 } }),
                                      0.2,
                                      0.8);

            for (auto& c : cases)
            {
                const auto text = "<DecentSampler><groups><group><sample path=\"a.wav\" rootNote=\"60\"/><effects>"
                                  + juce::String (c.groupEffects) + "</effects></group></groups><effects>"
                                  + c.instrumentEffects + "</effects></DecentSampler>";
                const auto filtered = rmsOf (render (text, folder.get(), { { 60, 127, 0.9 } }), 0.2, 0.8);
                const auto expectedDb = 20.0 * std::log10 (c.gain (hz));
                EXPECT_NEAR (20.0 * std::log10 (filtered / plain), expectedDb, 0.05)
                    << c.groupEffects << c.instrumentEffects << " at " << hz << " Hz";

                if (hz < 250)
                {
                    EXPECT_GT (20.0 * std::log10 (filtered / plain), -1.0) << "a tone below the cutoff passes";
                }
            }
        }
    }

    TEST (Player, RenderingABlockAllocatesNothing)
    {
#if SORVANE_NO_ALLOCATION_COUNT
        GTEST_SKIP() << "the sanitizer's operator new stands in for the test's own";
#endif
        ScopedTempFolder folder;
        writeSound (folder.get().getChildFile ("a.wav"), sine (440.0, 44100));
        writeSound (folder.get().getChildFile ("b.wav"), sine (441.0, 4000));
        const auto text =
            preset ("<group seqMode=\"round_robin\" attack=\"0.01\" release=\"0.05\">"
                    "<sample path=\"a.wav\" rootNote=\"69\" seqPosition=\"1\" tags=\"x\" silencedByTags=\"x\"/>"
                    "<sample path=\"b.wav\" rootNote=\"60\" seqPosition=\"2\" loopStart=\"1000\" loopEnd=\"2999\" "
                    "loopCrossfade=\"500\" loopEnabled=\"true\"/>"
                    "<sample path=\"a.wav\" rootNote=\"69\" trigger=\"release\"/>"
                    "<effects><effect type=\"lowpass\" frequency=\"3000\" resonance=\"2\"/></effects></group>")
                .replace ("</DecentSampler>",
                          "<effects><effect type=\"lowpass_1pl\" frequency=\"9000\"/></effects></DecentSampler>");
        const auto reading = readPreset (text, folder.get());
        ASSERT_EQ (reading.groups.at (0).lowPasses.size(), 1u);
        ASSERT_EQ (reading.instrumentLowPasses.size(), 1u);
        SampleStore store;
        PresetPlayer player (reading, store, 48000.0);
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        long allocations = 0;

        for (int i = 0; i < 400; ++i)
        {
            midi.clear();

            if (i % 10 == 0)
                for (int note = 40; note < 80; note += 3)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (20 + i % 100)), i % 200);

            if (i % 10 == 5)
                for (int note = 40; note < 80; note += 3)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 17);

            if (i % 50 == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, i % 100 == 0 ? 127 : 0), 3);

            const CountedAllocations counted;
            player.renderBlock (block, 0, 256, midi);
            allocations += counted.get();
        }

        EXPECT_EQ (allocations, 0);
        EXPECT_GT (block.getMagnitude (0, 256), 0.0f);
    }

    /** Renders blocks of 512 into audio, a block at a time, and waits for the streamer after each
        only where asked: a device does not wait.
    */
    void renderInBlocks (PresetPlayer& player,
                         SampleStore& store,
                         juce::AudioBuffer<float>& audio,
                         const juce::MidiBuffer& first,
                         bool waitForStreamer)
    {
        constexpr int blockSize = 512;
        const auto startedAt = juce::Time::getMillisecondCounterHiRes();

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            player.renderBlock (audio,
                                start,
                                juce::jmin (blockSize, audio.getNumSamples() - start),
                                start == 0 ? first : juce::MidiBuffer());

            if (waitForStreamer)
            {
                store.waitUntilStreamed();
            }
            else
            {
                // As a device asks for blocks: at their own pace, never sooner.
                const auto due = startedAt + (start + blockSize) * 1000.0 / 44100.0;

                while (juce::Time::getMillisecondCounterHiRes() < due)
                    juce::Thread::sleep (1);
            }
        }
    }

    TEST (SampleStore, HoldsEachFrameOnceAndLetsTheStreamedFramesGoOnceNoVoicePlaysThem)
    {
        ScopedTempFolder folder;
        constexpr int numFrames = 60000;
        writeSound (folder.get().getChildFile ("a.wav"), sine (441.0, numFrames));
        const auto reading = readPreset (
            preset (
                "<group attack=\"0\" release=\"0\" ampVelTrack=\"0\"><sample path=\"a.wav\" rootNote=\"60\" loNote=\"60\" hiNote=\"60\"/></group>"),
            folder.get());
        SampleStore store (nullptr, 0);
        PresetPlayer player (reading, store, 44100.0);
        const auto headBytes = store.getHeadBytes();
        EXPECT_EQ (headBytes, SampleStore::headFrames * (juce::int64) sizeof (float));
        EXPECT_EQ (store.getStreamedBytes(), 0);

        // Twice: the second note reads the frames again once they have been let go.
        for (int round = 0; round < 2; ++round)
        {
            juce::MidiBuffer on;
            on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
            juce::AudioBuffer<float> audio (2, 30000);
            audio.clear();
            renderInBlocks (player, store, audio, on, true);

            EXPECT_EQ (store.getStreamedBytes(), (numFrames - SampleStore::headFrames) * (juce::int64) sizeof (float))
                << "round " << round;
            const auto level = 0.5 * std::cos (juce::MathConstants<double>::pi / 4);
            double worst = 0;

            for (int i = 100; i < audio.getNumSamples(); ++i)
                worst = juce::jmax (worst,
                                    std::abs (audio.getSample (0, i) - level * std::sin (twoPi * 441.0 * i / 44100.0)));

            EXPECT_LT (worst, 1e-3) << "round " << round << ": the streamed frames play as the head's do";

            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            player.renderBlock (audio, 0, 512, off);
            EXPECT_EQ (player.getNumActiveVoices(), 0);

            for (int tries = 0; tries < 2000 && store.getStreamedBytes() != 0; ++tries)
                juce::Thread::sleep (1);

            EXPECT_EQ (store.getStreamedBytes(), 0) << "round " << round << ": held after its voice ended";
            EXPECT_EQ (store.getHeadBytes(), headBytes);
        }
    }

    TEST (SampleStore, HeadsOfUnchangedFilesAreSharedAcrossStoresAndThoseChangedReadAgain)
    {
        ScopedTempFolder folder;
        const auto a = folder.get().getChildFile ("a.wav"), b = folder.get().getChildFile ("b.wav");
        writeSound (a, sine (441.0, 40000));
        writeSound (b, sine (441.0, 20000));
        auto heads = std::make_shared<SampleHeads>();
        auto first = std::make_unique<SampleStore> (heads);
        first->add (a);
        first->add (b);
        EXPECT_EQ (heads->getNumRead(), 2);

        // A rebuild while the first store plays on, as an edit's: nothing read again.
        auto second = std::make_unique<SampleStore> (heads);
        second->add (b);
        second->add (a);
        EXPECT_EQ (heads->getNumRead(), 2);

        // A sample played higher wants a longer head, and a changed file is read again.
        second.reset();
        auto third = std::make_unique<SampleStore> (heads);
        third->add (a, 4.0);
        EXPECT_EQ (heads->getNumRead(), 3);
        EXPECT_EQ (third->getHeadBytes(), 4 * SampleStore::headFrames * (juce::int64) sizeof (float));

        writeSound (b, sine (441.0, 3000));
        ASSERT_TRUE (b.setLastModificationTime (b.getLastModificationTime() + juce::RelativeTime::seconds (5)));
        const auto index = third->add (b);
        EXPECT_EQ (heads->getNumRead(), 4);
        EXPECT_EQ (third->get (index).numFrames, 3000);

        // Once no store holds a head, it is read again.
        first.reset();
        third.reset();
        SampleStore fourth (heads);
        fourth.add (a);
        EXPECT_EQ (heads->getNumRead(), 5);
    }

    TEST (SampleStore, VoicesPitchedTwoOctavesUpThroughLongSamplesStreamWithoutAGapAtADevicesPace)
    {
        // Forty samples of a constant, each its own key: their sum stays level unless a voice
        // outruns what is streamed of its sample.
        ScopedTempFolder folder;
        constexpr int numVoices = 40, numFrames = 4 * 44100;
        juce::String samples;

        for (int i = 0; i < numVoices; ++i)
        {
            writeSound (folder.get().getChildFile (juce::String (i) + ".wav"), std::vector<float> (numFrames, 0.02f));
            samples << "<sample path=\"" << i << ".wav\" rootNote=\"" << i << "\" loNote=\"" << i + 24 << "\" hiNote=\""
                    << i + 24 << "\"/>";
        }

        const auto reading = readPreset (
            preset ("<group attack=\"0\" release=\"0\" ampVelTrack=\"0\">" + samples + "</group>"), folder.get());
        SampleStore store;
        PresetPlayer player (reading, store, 44100.0);
        juce::MidiBuffer on;

        for (int i = 0; i < numVoices; ++i)
            on.addEvent (juce::MidiMessage::noteOn (1, i + 24, (juce::uint8) 127), 0);

        juce::AudioBuffer<float> audio (2, numFrames / 4 - 600);
        audio.clear();
        renderInBlocks (player, store, audio, on, false);

        const auto level = numVoices * 0.02 * std::cos (juce::MathConstants<double>::pi / 4);
        double worst = 0;
        int worstAt = 0;

        for (int i = 100; i < audio.getNumSamples(); ++i)
            if (const auto error = std::abs (audio.getSample (0, i) - level); error > worst)
                worst = error, worstAt = i;

        EXPECT_LT (juce::Decibels::gainToDecibels (worst / level), -60.0) << "at frame " << worstAt;
    }

    /** What a render holds beside a sine at hz, against that sine, in dB; and the sine's level. */
    std::pair<double, double> beside (const juce::AudioBuffer<float>& audio, double hz, int from, int to)
    {
        // The sine's own part, by least squares over whole frames, taken away.
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0, all = 0;

        for (int i = from; i < to; ++i)
        {
            const auto s = std::sin (twoPi * hz * i / 44100.0), c = std::cos (twoPi * hz * i / 44100.0);
            const auto y = (double) audio.getSample (0, i);
            ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c, all += y * y;
        }

        const auto det = ss * cc - sc * sc;
        const auto a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        const auto partial = a * a * ss + b * b * cc + 2 * a * b * sc;
        return { 10.0 * std::log10 (juce::jmax (1e-30, all - partial) / partial), std::sqrt (a * a + b * b) };
    }

    TEST (Player, PitchedUpWhatWouldPassNyquistIsFilteredOutAndTheRestKept)
    {
        // 5 kHz and 15 kHz an octave up: 10 kHz stays, 30 kHz would fold back to 14.1 kHz.
        ScopedTempFolder folder;
        std::vector<float> samples (88200);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) (0.25 * std::sin (twoPi * 5000.0 * (double) i / 44100.0)
                                  + 0.25 * std::sin (twoPi * 15000.0 * (double) i / 44100.0));

        writeSound (folder.get().getChildFile ("a.wav"), samples);
        const auto text = preset ("<group attack=\"0\" ampVelTrack=\"0\"><sample path=\"a.wav\" rootNote=\"60\" "
                                  "loNote=\"72\" hiNote=\"72\"/></group>");
        const auto result = render (text, folder.get(), { { 72, 127, 0.9 } });
        const auto [aliasDb, level] = beside (result.audio, 10000.0, 2000, 38000);
        EXPECT_LT (aliasDb, -60.0);
        EXPECT_NEAR (
            juce::Decibels::gainToDecibels (level / (0.25 * std::cos (juce::MathConstants<double>::pi / 4))), 0.0, 0.1);
    }

    TEST (PresetReading, ReadsInheritedValuesVolumesAndNamesWhatItDoesNotPlay)
    {
        const auto reading = readPreset (
            "<DecentSampler><groups volume=\"-6dB\" attack=\"0.5\" release=\"2\" globalTuning=\"1\" glideTime=\"0.1\">"
            "<group volume=\"0.5\" attack=\"0.25\" seqMode=\"round_robin\"><sample path=\"a.wav\" rootNote=\"60\" "
            "release=\"1\" volume=\"3dB\" pan=\"250\" loNote=\"x\" seqPosition=\"2\"/>"
            "<oscillator/></group></groups><effects><effect type=\"reverb\"/></effects><modulators/></DecentSampler>",
            juce::File ("/presets"));

        ASSERT_TRUE (reading.readable);
        ASSERT_EQ (reading.zones.size(), 1u);
        const auto& zone = reading.zones[0];
        EXPECT_NEAR (zone.gain, std::pow (10.0, -3.0 / 20) * 0.5, 1e-9);
        EXPECT_EQ (zone.envelope.attack, 0.25);
        EXPECT_EQ (zone.envelope.release, 1.0);
        EXPECT_EQ (zone.tuning, 1.0);
        EXPECT_EQ (zone.seqMode, SequenceMode::roundRobin);
        EXPECT_EQ (zone.getSeqPosition(), 2);
        EXPECT_EQ (zone.pan, 0.0);
        EXPECT_EQ (zone.loNote, 0);
        EXPECT_EQ (zone.file, juce::File ("/presets/a.wav"));

        EXPECT_EQ (reading.findings,
                   juce::StringArray (
                       { "sample 1 (a.wav): loNote=\"x\" is not a whole number from 0 to 127, so it is left out",
                         "sample 1 (a.wav): pan=\"250\" is not a number from -100 to 100, so it is left out" }));
        EXPECT_EQ (reading.notices,
                   juce::StringArray ({ "effects: reverb",
                                        "<modulators>, which is not played",
                                        "<oscillator> in <group>, which is not played",
                                        "glideTime on <groups>, which is not played" }));
    }

    TEST (PresetReading, ReadsTheLowPassEffectsAtTheirLevelsAndNamesTheOtherEffects)
    {
        const auto reading =
            readPreset ("<DecentSampler><groups><group><sample path=\"a.wav\" rootNote=\"60\"/><effects>"
                        "<effect type=\"lowpass\" frequency=\"800\" resonance=\"2.5\"/><effect type=\"chorus\"/>"
                        "<effect type=\"lowpass_4pl\" frequency=\"30000\" resonance=\"-1\"/></effects></group>"
                        "<group/></groups><effects><effect type=\"lowpass_1pl\" frequency=\"1200\" resonance=\"9\"/>"
                        "<effect type=\"reverb\"/></effects></DecentSampler>",
                        juce::File ("/presets"));

        ASSERT_EQ (reading.groups.size(), 2u);
        const auto& lowPasses = reading.groups[0].lowPasses;
        ASSERT_EQ (lowPasses.size(), 2u);
        EXPECT_FALSE (lowPasses[0].singlePole);
        EXPECT_EQ (lowPasses[0].frequency, 800.0);
        EXPECT_EQ (lowPasses[0].resonance, 2.5);
        EXPECT_EQ (lowPasses[1].frequency, 22000.0);
        EXPECT_EQ (lowPasses[1].resonance, 0.7);
        EXPECT_EQ (reading.groups[0].numEffects, 3);
        EXPECT_TRUE (reading.groups[1].lowPasses.empty());

        ASSERT_EQ (reading.instrumentLowPasses.size(), 1u);
        EXPECT_TRUE (reading.instrumentLowPasses[0].singlePole);
        EXPECT_EQ (reading.instrumentLowPasses[0].frequency, 1200.0);
        EXPECT_EQ (reading.numInstrumentEffects, 2);

        EXPECT_EQ (reading.notices, juce::StringArray ({ "effects: chorus", "effects: reverb" }));
        EXPECT_EQ (reading.findings,
                   juce::StringArray (
                       { "group 1: lowpass_4pl frequency=\"30000\" is not a number from 0 to 22000, so it is 22000",
                         "group 1: lowpass_4pl resonance=\"-1\" is not a number from 0 to 5, so it is 0.7" }));
    }

    TEST (PresetReading, TheControlsValuesAreAppliedThroughTheirBindingsAndTheRestNamed)
    {
        const auto reading = readPreset (
            "<DecentSampler><ui><tab>"
            "<labeled-knob label=\"Attack\" minValue=\"0\" maxValue=\"4\" value=\"0.5\">"
            "<binding type=\"amp\" level=\"instrument\" position=\"0\" parameter=\"ENV_ATTACK\"/></labeled-knob>"
            "<labeled-knob label=\"Level\" minValue=\"0\" maxValue=\"1\" value=\"0.25\">"
            "<binding type=\"amp\" level=\"group\" position=\"0\" parameter=\"AMP_VOLUME\" translation=\"linear\" "
            "translationOutputMin=\"0\" translationOutputMax=\"2\"/></labeled-knob>"
            "<control label=\"Detune\" minValue=\"0\" maxValue=\"1\" value=\"0.75\">"
            "<binding type=\"amp\" level=\"group\" groupIndex=\"1\" parameter=\"GROUP_TUNING\" translation=\"table\" "
            "translationTable=\"0,-12;0.5,0;1,12\"/>"
            "<binding type=\"amp\" level=\"group\" position=\"1\" parameter=\"ENV_RELEASE\" triggerOnLoad=\"false\"/>"
            "</control>"
            "<labeled-knob label=\"Mix\" value=\"1\"><binding type=\"effect\" level=\"instrument\" position=\"0\" "
            "parameter=\"FX_MIX\"/></labeled-knob>"
            "<labeled-knob label=\"Tone\" value=\"0.5\"><binding type=\"effect\" level=\"instrument\" position=\"0\" "
            "parameter=\"FX_FILTER_FREQUENCY\" translation=\"table\" translationTable=\"0,100;1,2100\"/>"
            "<binding type=\"effect\" level=\"instrument\" position=\"1\" parameter=\"FX_FILTER_FREQUENCY\"/>"
            "</labeled-knob>"
            "<labeled-knob label=\"Peak\" value=\"2\"><binding type=\"effect\" level=\"group\" groupIndex=\"1\" "
            "position=\"0\" parameter=\"FX_FILTER_RESONANCE\"/></labeled-knob>"
            "<button value=\"0\"><state name=\"Off\"><binding type=\"amp\" level=\"group\" position=\"2\" "
            "parameter=\"ENABLED\" translation=\"fixed_value\" translationValue=\"false\"/></state></button>"
            "</tab></ui><groups attack=\"2\" release=\"1\">"
            "<group volume=\"0.8\"><sample path=\"a.wav\" rootNote=\"60\"/></group>"
            "<group groupTuning=\"1\" release=\"3\"><sample path=\"b.wav\" rootNote=\"60\"/>"
            "<effects><effect type=\"lowpass\" frequency=\"5000\"/></effects></group>"
            "<group><sample path=\"c.wav\" rootNote=\"60\"/></group>"
            "</groups><effects><effect type=\"lowpass\"/><effect type=\"reverb\"/></effects></DecentSampler>",
            juce::File ("/presets"));

        ASSERT_EQ (reading.zones.size(), 3u);
        EXPECT_EQ (reading.zones[0].envelope.attack, 0.5) << "the knob's value over <groups>' own";
        EXPECT_NEAR (reading.zones[0].gain, 0.5, 1e-9) << "through the linear translation, over the group's own";
        EXPECT_NEAR (reading.zones[1].tuning, 6.0, 1e-9) << "through the table";
        EXPECT_EQ (reading.zones[1].envelope.release, 3.0) << "a binding that waits for the control sets nothing";
        EXPECT_EQ (reading.zones[2].envelope.attack, 0.5);
        EXPECT_TRUE (reading.groups[2].enabled) << "a button's states are not applied";
        ASSERT_EQ (reading.instrumentLowPasses.size(), 1u);
        EXPECT_NEAR (reading.instrumentLowPasses[0].frequency, 1100.0, 1e-9)
            << "the low-pass's cutoff, through the table";
        ASSERT_EQ (reading.groups[1].lowPasses.size(), 1u);
        EXPECT_EQ (reading.groups[1].lowPasses[0].resonance, 2.0);
        EXPECT_EQ (reading.groups[1].lowPasses[0].frequency, 5000.0);
        EXPECT_TRUE (reading.notices.contains (
            "the UI's controls, whose values are not applied: 'Mix' (effect instrument FX_MIX), "
            "'Tone' (effect instrument FX_FILTER_FREQUENCY), 'Off' (amp group ENABLED)"))
            << reading.notices.joinIntoString ("\n");
    }

    TEST (PresetReading, RefusesWhatIsNotAPresetAndWhatIsTooDeep)
    {
        const juce::File folder ("/presets");
        EXPECT_FALSE (readPreset ("not xml", folder).readable);
        EXPECT_EQ (readPreset ("<other/>", folder).error, "its root element is <other>, not <DecentSampler>");
        EXPECT_EQ (readPreset (juce::String::repeatedString ("<a>", 100000), folder).error,
                   "nested deeper than 64 elements");
        EXPECT_TRUE (readPreset ("<DecentSampler><!-- <a><a><a> --></DecentSampler>", folder).readable);
        EXPECT_EQ (readPreset ("<DecentSampler><groups></group></DecentSampler>", folder).error,
                   "not XML: a mismatched end tag for <groups> at byte 23");
        EXPECT_EQ (readPreset ("<!DOCTYPE x [<!ENTITY a \"b\">]><DecentSampler/>", folder).error,
                   "not XML: a DOCTYPE or other declaration, which a preset has no use for at byte 0");
        EXPECT_EQ (readPreset ("<DecentSampler><groups", folder).error,
                   "not XML: a space, '>' or '/>' expected at byte 22");

        // Entities and character references in values, either quote, and text beside elements.
        const auto reading =
            readPreset ("<?xml version='1.0'?><DecentSampler>text<groups><group><![CDATA[<x>]]>"
                        "<sample path='a&amp;b&#233;&#x263A;.wav' rootNote = \"60\" /></group></groups>"
                        "</DecentSampler>",
                        folder);
        ASSERT_EQ (reading.zones.size(), 1u) << reading.error;
        EXPECT_EQ (reading.zones[0].path, juce::String (juce::CharPointer_UTF8 ("a&b\xc3\xa9\xe2\x98\xba.wav")));
    }
} // namespace
