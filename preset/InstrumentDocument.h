// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A preset of several groups, each with settings of its own, as an instrument brought from another
// format plays: the groups' and the samples' attributes beyond a mapped line, each written only
// where it is set, so that what is not set is Decent Sampler's default or the template's.

#include "PresetDocument.h"

namespace sorvane
{
    /** What a group or a sample may set beside a sample line's own attributes; nothing set, nothing
        written.
    */
    struct VoiceSettings
    {
        std::optional<double> attack, decay, sustain, release; ///< seconds, and sustain from 0 to 1
        std::optional<double> ampVelTrack, pitchKeyTrack; ///< from 0 to 1
        juce::String trigger; ///< "release", "first" or "legato"; empty for the default, attack
        juce::String tags, silencedByTags; ///< comma-separated
        juce::String silencingMode; ///< "fast" or "normal"; empty for the default
    };

    /** One sample line: the mapped line's attributes, its end and its own settings. */
    struct InstrumentSample
    {
        SampleEntry entry;
        std::optional<juce::int64> end {}; ///< the last frame it plays, both included; none for the file's last
        VoiceSettings settings {};
    };

    /** A group's low-pass effect: Decent Sampler's 2-pole resonant one, its resonance the Q. */
    struct GroupLowPass
    {
        double frequency = 22000.0; ///< Hz, from 0 to 22000
        double resonance = 0.7; ///< from 0 to 5
        static constexpr double maxResonance = 5.0; ///< the format's highest

        bool operator<(const GroupLowPass& other) const noexcept
        {
            return frequency != other.frequency ? frequency < other.frequency : resonance < other.resonance;
        }
    };

    /** One <group>: its level, tuning and pan, how its samples take turns, its samples and its
        low-pass effect, where it has one.
    */
    struct InstrumentGroup
    {
        std::optional<double> volumeDecibels {};
        int tuningCents = 0; ///< groupTuning
        int pan = 0;
        juce::String seqMode; ///< "round_robin", "random" or "true_random"; empty for none
        int seqLength = 0; ///< written with a seqMode
        VoiceSettings settings {};
        std::vector<InstrumentSample> samples;
        std::optional<GroupLowPass> lowPass {};
    };

    /** The group settings' attributes, in the order they are written. */
    juce::StringArray makeVoiceAttributes (const VoiceSettings& settings);

    /** One <sample .../> line: makeSampleLine's, then end and the settings where set. */
    juce::String makeInstrumentSampleLine (const InstrumentSample& sample);

    /** The whole document: each group in place of the template's first "</groups>" as
        buildPresetDocument puts its one, each after a line feed.
    */
    PresetDocument buildInstrumentDocument (const std::vector<InstrumentGroup>& groups,
                                            const juce::String& templateText);
} // namespace sorvane
