// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the map plays: the selected folder's plan, built as the preset Create would write and read
// back by the player, on the system's audio device. Notes from the mouse, the computer keyboard
// and every MIDI input reach the audio thread through one queue; a player is built on the
// pool and handed over by swapping a pointer, so that the audio thread never waits or allocates.
// Notes held as a new player comes in sound on in the one they started in until they are released,
// as a sampler lets a note ring on through a change of patch; new notes play the new plan.
#include "MidiEventQueue.h"

#include "mapping/MapLine.h"
#include "player/PresetPlayer.h"
#include "preset/InstrumentDocument.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace sorvane
{
    class Audition final : public juce::AudioSource, private juce::MidiInputCallback, private juce::Timer
    {
    public:
        /** Builds its players on the pool given, which must outlive it. */
        explicit Audition (juce::ThreadPool& builders);
        ~Audition() override;

        /** Opens the output device the saved state names (or the system's own), plays on it, and
            opens every MIDI input. Returns whether an output device plays.
        */
        bool openDevices (const juce::XmlElement* savedState);

        /** Opens the MIDI inputs not open yet, as a keyboard plugged in since. */
        void openMidiInputs();

        bool hasOutputDevice() const;
        juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

        /** The plan to play: its lines, as Create would write them, with their samples in folder.
            Built a moment later off the message thread, unless it is what plays already.
        */
        void setPlan (const juce::File& folder, const std::vector<MapLine>& lines);

        /** The same for an instrument of groups with settings of their own, as an import writes it. */
        void setPreset (const juce::File& folder, const std::vector<InstrumentGroup>& groups);

        void noteOn (int note, int velocity);
        void noteOff (int note);
        void allNotesOff();

        /** Called on the message thread as a player comes in that does not play all of its plan,
            with a sentence that says what it leaves out.
        */
        std::function<void (const juce::String&)> onProblem;

        /** Why the output device did not open, where it did not and the framework said. */
        const juce::String& getDeviceError() const noexcept { return deviceError; }

        /** Whether a plan given is still waiting or being built. */
        bool isBuilding() const noexcept { return waiting || building != nullptr; }

        //==============================================================================
        void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
        void releaseResources() override;
        void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    private:
        friend struct MapWindowAuditionTestAccess;

        /** A player and the store of its samples, which it reads. */
        struct Built
        {
            std::unique_ptr<SampleStore> store;
            std::unique_ptr<PresetPlayer> player;
        };

        struct Building
        {
            juce::File folder;
            std::vector<SampleEntry> entries;
            std::optional<std::vector<InstrumentGroup>> groups;
            double rate = 0;
            juce::String text;
            juce::String problem; ///< what the player built leaves out, as a sentence
            std::unique_ptr<Built> built;
            std::atomic<bool> done { false };
        };

        void timerCallback() override;
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;
        void startBuilding();
        void addMessage (const juce::MidiMessage& message);

        juce::ThreadPool& builders;
        juce::AudioDeviceManager deviceManager;
        juce::AudioSourcePlayer sourcePlayer;
        std::vector<std::unique_ptr<juce::MidiInput>> midiInputs;
        MidiEventQueue queue;

        // The message thread's side: the plan asked for, the one being built and the text of what
        // plays (or was handed over last).
        juce::File planFolder;
        std::vector<SampleEntry> planEntries;
        std::optional<std::vector<InstrumentGroup>> planGroups; ///< set where the plan is an instrument's
        bool waiting = false;
        juce::uint32 askedAt = 0;
        std::shared_ptr<Building> building;
        juce::String playingText, deviceError;
        double builtRate = 0;

        // The samples' heads, kept across rebuilds: an edit reads only the samples that changed.
        std::shared_ptr<SampleHeads> heads = std::make_shared<SampleHeads>();

        void retire (Built* built) noexcept;
        void deleteRetired();

        // Between the threads: a player handed over, and those it replaced once they are silent,
        // for the message thread to delete.
        static constexpr int maxRetired = 8, maxSounding = 4;
        std::atomic<Built*> incoming { nullptr };
        std::array<Built*, maxRetired> retired {};
        juce::AbstractFifo retiredFifo { maxRetired };
        std::atomic<int> numSounding { 0 };
        std::atomic<double> outputRate { 0.0 };

        // The audio thread's own: the player that takes new notes, and those replaced while notes
        // were held on them, which sound on until those notes are released.
        Built* playing = nullptr;
        std::array<Built*, maxSounding> sounding {};
        bool pedalDown = false;
        juce::MidiBuffer blockMidi, releaseMidi;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Audition)
    };
} // namespace sorvane
