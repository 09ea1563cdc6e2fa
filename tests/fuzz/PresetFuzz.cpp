// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary preset text for the player's reader and check, and a few blocks played from it. The
// reading must keep every value of every zone within its bounds whatever the text says, the check
// must name a finding for every value refused, and the player must render blocks of finite
// samples from any reading (its samples, which name no file here, are all unplayable).
//
// Input: the preset's text, as a file holds it.
#include "FuzzChecks.h"

#include "player/PresetCheck.h"
#include "player/PresetPlayer.h"
#include "player/PresetReading.h"

#include <cmath>

using namespace sorvane;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    const auto reading = readPreset (text, juce::File ("/nonexistent-sorvane-fuzz"));
    const auto shown = showBytes (bytes.substr (0, 400));

    FUZZ_CHECK (reading.readable || reading.error.isNotEmpty(), shown);
    FUZZ_CHECK ((int) reading.zones.size() <= maxPresetZones, shown);

    for (auto& zone : reading.zones)
    {
        for (auto note : { zone.loNote, zone.hiNote, zone.loVel, zone.hiVel, zone.rootNote })
            FUZZ_CHECK (note >= 0 && note <= 127, shown);

        FUZZ_CHECK (std::isfinite (zone.tuning) && std::abs (zone.tuning) <= 288.0, shown);
        FUZZ_CHECK (std::isfinite (zone.gain) && zone.gain >= 0.0 && zone.gain <= 16.0 * 16.0 * 16.0, shown);
        FUZZ_CHECK (zone.pan >= -100.0 && zone.pan <= 100.0, shown);
        FUZZ_CHECK (zone.envelope.sustain >= 0.0 && zone.envelope.sustain <= 1.0, shown);
        FUZZ_CHECK (zone.envelope.attack >= 0.0 && zone.envelope.release <= 600.0, shown);
        FUZZ_CHECK (zone.getSeqPosition() >= 1 && zone.seqLength >= 0, shown);
    }

    const auto findings = checkPreset (reading);
    FUZZ_CHECK (findings.size() >= reading.findings.size(), shown);

    if (! reading.readable)
        return 0;

    SampleStore store;
    PresetPlayer player (reading, store, 48000.0);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 32);
    block.clear();
    player.renderBlock (block, 0, 64, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            FUZZ_CHECK (std::isfinite (block.getSample (channel, i)), shown);

    return 0;
}
