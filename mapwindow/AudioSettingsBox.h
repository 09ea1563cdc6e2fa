// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small box that chooses the audio output the map plays on: the system's kind of device and
// the device, applied at once.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sorvane
{
    class AudioSettingsBox final : public juce::Component, private juce::ChangeListener
    {
    public:
        explicit AudioSettingsBox (juce::AudioDeviceManager& manager);
        ~AudioSettingsBox() override;

        /** Called when a choice has been applied, for it to be remembered. */
        std::function<void()> onChosen;

        void resized() override;

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override { update(); }
        void update();
        void chooseType();
        void chooseDevice();

        juce::AudioDeviceManager& manager;
        juce::Label labelType { {}, "Driver" }, labelDevice { {}, "Output" }, labelState;
        juce::ComboBox comboType, comboDevice;
        juce::String lastError;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsBox)
    };
} // namespace sorvane
