// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioSettingsBox.h"

#include "MapColours.h"

namespace sorvane
{
    AudioSettingsBox::AudioSettingsBox (juce::AudioDeviceManager& m) : manager (m)
    {
        for (auto* label : { &labelType, &labelDevice, &labelState })
        {
            label->setColour (juce::Label::textColourId, MapColours::text);
            addAndMakeVisible (*label);
        }

        comboType.setTitle ("Driver");
        comboDevice.setTitle ("Output");
        comboType.onChange = [this] { chooseType(); };
        comboDevice.onChange = [this] { chooseDevice(); };
        addAndMakeVisible (comboType);
        addAndMakeVisible (comboDevice);
        manager.addChangeListener (this);
        update();
        setSize (440, 112);
    }

    AudioSettingsBox::~AudioSettingsBox() { manager.removeChangeListener (this); }

    void AudioSettingsBox::resized()
    {
        auto area = getLocalBounds().reduced (10);

        for (auto [label, combo] : { std::pair (&labelType, &comboType), std::pair (&labelDevice, &comboDevice) })
        {
            auto row = area.removeFromTop (26);
            label->setBounds (row.removeFromLeft (70));
            combo->setBounds (row);
            area.removeFromTop (6);
        }

        labelState.setBounds (area);
    }

    void AudioSettingsBox::update()
    {
        comboType.clear (juce::dontSendNotification);
        comboDevice.clear (juce::dontSendNotification);
        const auto& types = manager.getAvailableDeviceTypes();

        for (int i = 0; i < types.size(); ++i)
        {
            comboType.addItem (types[i]->getTypeName(), i + 1);

            if (types[i] == manager.getCurrentDeviceTypeObject())
                comboType.setSelectedId (i + 1, juce::dontSendNotification);
        }

        if (auto* type = manager.getCurrentDeviceTypeObject())
        {
            const auto names = type->getDeviceNames (false);
            const auto current = manager.getAudioDeviceSetup().outputDeviceName;
            comboDevice.addItemList (names, 1);

            if (names.contains (current))
                comboDevice.setSelectedItemIndex (names.indexOf (current), juce::dontSendNotification);
        }

        if (auto* device = manager.getCurrentAudioDevice())
            labelState.setText ("Playing at " + juce::String (juce::roundToInt (device->getCurrentSampleRate()))
                                    + " Hz, " + juce::String (device->getCurrentBufferSizeSamples())
                                    + " samples a block",
                                juce::dontSendNotification);
        else
            labelState.setText (lastError.isNotEmpty() ? lastError : juce::String ("No device plays."),
                                juce::dontSendNotification);
    }

    void AudioSettingsBox::chooseType()
    {
        const auto index = comboType.getSelectedId() - 1;
        const auto& types = manager.getAvailableDeviceTypes();

        if (index < 0 || index >= types.size())
            return;

        types[index]->scanForDevices();
        manager.setCurrentAudioDeviceType (types[index]->getTypeName(), true);
        lastError.clear();
        update();

        if (onChosen != nullptr)
            onChosen();
    }

    void AudioSettingsBox::chooseDevice()
    {
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = comboDevice.getText();
        setup.useDefaultOutputChannels = true;
        lastError = manager.setAudioDeviceSetup (setup, true);
        update();

        if (onChosen != nullptr)
            onChosen();
    }
} // namespace sorvane
