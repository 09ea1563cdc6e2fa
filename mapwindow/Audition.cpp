// SPDX-License-Identifier: GPL-3.0-or-later
#include "Audition.h"

#include "mapwindow/native/QuietAudio.h"
#include "preset/PresetTemplate.h"

namespace sorvane
{
    // A plan that changes again within this long (as while a folder is read) is built once.
    static constexpr juce::uint32 settleMilliseconds = 120;

    namespace
    {
        // What a player leaves out of the plan: the samples it cannot open, and what the reading
        // names as not played; the first of each, and how many.
        juce::String describeProblems (const PresetReading& reading, const PresetPlayer& player)
        {
            const auto& unplayable = player.getProblems();
            juce::StringArray parts;

            if (! unplayable.isEmpty())
                parts.add ("The audition plays without " + juce::String (unplayable.size())
                           + (unplayable.size() == 1 ? " sample" : " samples") + ", which cannot be played: "
                           + unplayable[0] + (unplayable.size() > 1 ? " (and more)" : ""));

            // The template's own effects and knobs are left out of every plan alike: what the
            // audition is (dry) is no news about this plan.
            static const auto templateNotices =
                readPreset (buildPresetDocument ({}, presetTemplateText).text, juce::File()).notices;
            juce::StringArray notices;

            for (auto& notice : reading.notices)
                if (! templateNotices.contains (notice))
                    notices.add (notice);

            if (! notices.isEmpty())
                parts.add ("The audition does not play " + notices.joinIntoString ("; "));

            return parts.joinIntoString (". ") + (parts.isEmpty() ? "" : ".");
        }
    } // namespace

    Audition::Audition (juce::ThreadPool& pool) : builders (pool)
    {
        blockMidi.ensureSize ((size_t) MidiEventQueue::getBytesNeeded());
        releaseMidi.ensureSize ((size_t) MidiEventQueue::getBytesNeeded());
    }

    Audition::~Audition()
    {
        for (auto& input : midiInputs)
            input->stop();

        deviceManager.removeAudioCallback (&sourcePlayer);
        sourcePlayer.setSource (nullptr);
        deviceManager.closeAudioDevice();
        stopTimer();

        // The audio thread has stopped: what it held is the message thread's now.
        delete playing;
        delete incoming.exchange (nullptr);

        for (auto* built : sounding)
            delete built;

        deleteRetired();
    }

    void Audition::retire (Built* built) noexcept
    {
        if (built != nullptr)
            retiredFifo.write (1).forEach ([&] (int slot) { retired[(size_t) slot] = built; });
    }

    void Audition::deleteRetired()
    {
        retiredFifo.read (retiredFifo.getNumReady()).forEach ([this] (int slot) { delete retired[(size_t) slot]; });
    }

    bool Audition::openDevices (const juce::XmlElement* savedState)
    {
        quietenAudioLibraries();
        deviceError = deviceManager.initialise (0, 2, savedState, true);
        sourcePlayer.setSource (this);
        deviceManager.addAudioCallback (&sourcePlayer);
        openMidiInputs();
        return hasOutputDevice();
    }

    void Audition::openMidiInputs()
    {
        for (auto& device : juce::MidiInput::getAvailableDevices())
        {
            const auto isOpen = std::any_of (midiInputs.begin(),
                                             midiInputs.end(),
                                             [&] (const std::unique_ptr<juce::MidiInput>& input)
                                             { return input->getIdentifier() == device.identifier; });

            if (isOpen)
                continue;

            if (auto input = juce::MidiInput::openDevice (device.identifier, this))
            {
                input->start();
                midiInputs.push_back (std::move (input));
            }
        }
    }

    bool Audition::hasOutputDevice() const { return deviceManager.getCurrentAudioDevice() != nullptr; }

    void Audition::setPlan (const juce::File& folder, const std::vector<MapLine>& lines)
    {
        planFolder = folder;
        planEntries = getEntries (lines);
        planGroups.reset();
        waiting = true;
        askedAt = juce::Time::getMillisecondCounter();
        startTimer (30);
    }

    void Audition::setPreset (const juce::File& folder, const std::vector<InstrumentGroup>& groups)
    {
        planFolder = folder;
        planEntries.clear();
        planGroups = groups;
        waiting = true;
        askedAt = juce::Time::getMillisecondCounter();
        startTimer (30);
    }

    void Audition::noteOn (int note, int velocity)
    {
        addMessage (juce::MidiMessage::noteOn (1, note, (juce::uint8) juce::jlimit (1, 127, velocity)));
    }

    void Audition::noteOff (int note) { addMessage (juce::MidiMessage::noteOff (1, note)); }

    void Audition::allNotesOff() { addMessage (juce::MidiMessage::allNotesOff (1)); }

    void Audition::addMessage (const juce::MidiMessage& message)
    {
        // With nothing playing, nothing would take the notes from the queue.
        if (outputRate.load() > 0)
            queue.push (message);
    }

    void Audition::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
    {
        // Notes, the sustain pedal and the rest: the player takes what it plays.
        if (outputRate.load() > 0)
            queue.push (message);
    }

    void Audition::startBuilding()
    {
        waiting = false;
        auto job = std::make_shared<Building>();
        job->folder = planFolder;
        job->entries = planEntries;
        job->groups = planGroups;
        job->rate = outputRate.load();
        building = job;
        const auto sameRate = job->rate == builtRate;
        const auto previousText = playingText;

        // The job holds what it builds alone, and never the audition: it may end after it.
        builders.addJob (
            [job, sameRate, previousText, sharedHeads = heads]
            {
                job->text = job->groups.has_value() ? buildInstrumentDocument (*job->groups, presetTemplateText).text
                                                    : buildPresetDocument (job->entries, presetTemplateText).text;

                if (! sameRate || job->text != previousText)
                {
                    const auto reading = readPreset (job->text, job->folder);
                    auto built = std::make_unique<Built>();
                    built->store = std::make_unique<SampleStore> (sharedHeads);
                    built->player = std::make_unique<PresetPlayer> (reading, *built->store, job->rate);
                    job->problem = describeProblems (reading, *built->player);
                    job->built = std::move (built);
                }

                job->done = true;
            });
    }

    void Audition::timerCallback()
    {
        deleteRetired();

        if (building != nullptr && building->done)
        {
            const auto job = std::move (building);

            if (job->built != nullptr)
            {
                playingText = job->text;
                builtRate = job->rate;
                delete incoming.exchange (job->built.release());

                if (job->problem.isNotEmpty() && onProblem != nullptr)
                    onProblem (job->problem);
            }
        }

        const auto rate = outputRate.load();

        if (rate != builtRate && rate > 0 && building == nullptr && planFolder != juce::File())
            waiting = true;

        if (waiting && building == nullptr && rate > 0
            && juce::Time::getMillisecondCounter() - askedAt >= settleMilliseconds)
            startBuilding();

        // Polled while a player is built or being handed over; idle otherwise.
        const auto handingOver =
            rate > 0 && (incoming.load() != nullptr || retiredFifo.getNumReady() > 0 || numSounding.load() > 0);

        if (building == nullptr && ! handingOver && ! (waiting && rate > 0))
            stopTimer();
    }

    //==============================================================================
    void Audition::prepareToPlay (int, double sampleRate)
    {
        queue.clear();
        outputRate = sampleRate;
        startTimer (30);
    }

    void Audition::releaseResources() { outputRate = 0.0; }

    void Audition::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
    {
        info.clearActiveBufferRegion();
        blockMidi.clear();
        queue.popAllInto (blockMidi);

        // What the players replaced hear: the releases and the pedal, never a new note.
        releaseMidi.clear();

        // (Read as bytes: a message made of a long system exclusive event would allocate.)
        for (const auto event : blockMidi)
        {
            const auto status = event.numBytes >= 3 ? event.data[0] & 0xf0 : 0;

            if (status == 0xb0 && event.data[1] == 64)
                pedalDown = event.data[2] >= 64;

            if (status != 0x90 || event.data[2] == 0)
                releaseMidi.addEvent (event.data, event.numBytes, event.samplePosition);
        }

        // A replaced player with notes held sounds on; the next is taken only while there is room
        // on the way to the message thread for the one it retires.
        if (retiredFifo.getFreeSpace() > 0 && incoming.load() != nullptr)
        {
            auto* next = incoming.exchange (nullptr);

            if (playing != nullptr && playing->player->getNumActiveVoices() > 0)
            {
                auto* free = std::find (sounding.begin(), sounding.end(), nullptr);

                // With every place taken, the oldest stops.
                if (free == sounding.end())
                {
                    retire (sounding.front());
                    std::move (sounding.begin() + 1, sounding.end(), sounding.begin());
                    free = sounding.end() - 1;
                }

                *free = playing;
            }
            else
            {
                retire (playing);
            }

            playing = next;
            playing->player->setSustainPedal (pedalDown);
        }

        if (info.buffer->getNumChannels() == 0)
            return;

        juce::AudioBuffer<float> block (
            info.buffer->getArrayOfWritePointers(), info.buffer->getNumChannels(), info.startSample, info.numSamples);
        int stillSounding = 0;

        for (auto*& built : sounding)
        {
            if (built == nullptr)
                continue;

            built->player->renderBlock (block, 0, info.numSamples, releaseMidi);

            if (built->player->getNumActiveVoices() == 0 && retiredFifo.getFreeSpace() > 0)
                retire (std::exchange (built, nullptr));
            else
                ++stillSounding;
        }

        numSounding = stillSounding;

        if (playing != nullptr)
            playing->player->renderBlock (block, 0, info.numSamples, blockMidi);
    }
} // namespace sorvane
