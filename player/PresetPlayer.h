// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Plays a preset's zones as Decent Sampler does: notes and the sustain pedal in, voices chosen by
// key and velocity, round robins and tags, each voice pitched through the band-limited
// interpolator, looped with its crossfade, shaped by its envelope, filtered by its low-pass effects, and panned. One block function
// serves an offline render and an audio device alike: it neither allocates, locks nor reads a file.
#include "PresetReading.h"
#include "SampleStore.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace sorvane
{
    class PresetPlayer
    {
    public:
        static constexpr int maxVoices = 256;
        static constexpr int maxLowPasses = 4; ///< a voice's low-pass effects, its group's and the instrument's

        /** Takes the reading's zones, adding their samples to the store (which must outlive the
            player), for output at the given rate. Not on the audio thread.
        */
        PresetPlayer (const PresetReading& reading, SampleStore& store, double outputRate);

        /** Renders numSamples into the first two channels of output from startSample, adding to
            what is there, with the MIDI events (note on and off, the sustain pedal, all notes off)
            at their sample positions in the block.
        */
        void renderBlock (juce::AudioBuffer<float>& output,
                          int startSample,
                          int numSamples,
                          const juce::MidiBuffer& midi) noexcept;

        int getNumActiveVoices() const noexcept;

        /** Holds the notes released from now on, or lets them go, as the pedal does: for a player
            taking over while the pedal is down. On the audio thread.
        */
        void setSustainPedal (bool down) noexcept;

        /** The zones that could not be played: their samples and why, one a line. */
        const juce::StringArray& getProblems() const noexcept { return problems; }

        /** The rates of the samples the zones play, the most frequent first. */
        double getSampleRateOfZones() const noexcept { return zonesRate; }

    private:
        struct Zone
        {
            int sample = -1;
            int group = 0;
            int loNote, hiNote, loVel, hiVel, rootNote;
            double tuning, keyTrack, gainLeft, gainRight, ampVelTrack, rateRatio;
            juce::int64 begin = 0, end = 0; ///< frames, both included
            bool loops = false, linearCrossfade = false;
            juce::int64 loopStart = 0, loopEnd = 0, crossfade = 0;
            double attack, decay, sustain, release; ///< in output samples, and a level
            bool envelope = true;
            SequenceMode seqMode = SequenceMode::always;
            int seqPosition = 1, seqLength = 0;
            std::uint64_t tags = 0, silencedBy = 0;
            bool fastSilencing = true, releaseTrigger = false;
            double releaseDecayDbPerSample = 0;
            std::array<LowPassCoefficients, maxLowPasses> lowPasses {};
            int numLowPasses = 0;
        };

        enum class Stage
        {
            off,
            attack,
            decay,
            sustain,
            release,
            silencing
        };

        struct Voice
        {
            const Zone* zone = nullptr;
            Stage stage = Stage::off;
            int note = 0;
            bool held = false; ///< its key (or the pedal) holds it
            juce::int64 position = 0, startedAt = 0;
            double frac = 0, increment = 1, level = 0, step = 0, gain = 1;
            int widening = 0; ///< the kernel's, read faster than its frames
            std::array<std::array<LowPassState, 2>, maxLowPasses> lowPassStates {}; ///< each stage's, left and right
        };

        void handle (const juce::MidiMessageMetadata& event) noexcept;
        void noteOn (int note, int velocity) noexcept;
        void noteOff (int note) noexcept;
        void releaseVoice (Voice& voice) noexcept;
        void endVoice (Voice& voice) noexcept;
        void startZones (int note, int velocity, bool releaseTriggers, double heldSamples) noexcept;
        int choosePosition (const Zone& zone) noexcept;
        void startVoice (const Zone& zone, int note, int velocity, double extraGainDb) noexcept;
        void renderVoice (Voice& voice, float* left, float* right, int numSamples) noexcept;
        float readFrame (const Zone& zone, const SampleFrames& frames, int channel, juce::int64 frame) const noexcept;
        bool advanceEnvelope (Voice& voice) noexcept;

        SampleStore& store;
        double outputRate;
        std::vector<Zone> zones;
        std::vector<int> groupLengths, groupCounters, groupPositions, groupLastPositions, zonesToStart;
        std::array<Voice, maxVoices> voices;
        std::array<bool, 128> keyDown {}, sustainedByPedal {};
        std::array<int, 128> noteVelocity {};
        std::array<juce::int64, 128> noteStartedAt {};
        bool pedalDown = false;
        juce::int64 now = 0;
        juce::Random random { 1 };
        juce::StringArray problems;
        double zonesRate = 0;
    };
} // namespace sorvane
