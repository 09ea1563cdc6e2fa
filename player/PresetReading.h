// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plain facts of a Decent Sampler preset as the player plays them: each zone with what its
// <groups>, <group> and <sample> elements give it (the nearest winning, volumes multiplied and
// tunings added), each value checked against its bounds; what the preset holds that the player
// does not play, named; and what the knobs are bound to, for the check.
#include "LowPassFilter.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{
    /** How a group's zones take turns, as seqMode gives it. */
    enum class SequenceMode
    {
        always, ///< every zone plays: no round robins
        roundRobin,
        random, ///< never the same one twice in a row where there are more than two
        trueRandom
    };

    /** An amplitude envelope, in seconds and a sustain level from 0 to 1. */
    struct ZoneEnvelope
    {
        double attack = 0.0, decay = 0.0, sustain = 1.0, release = 0.1;
        bool enabled = true; ///< ampEnvEnabled: without it, the sample plays as it is and stops at once
    };

    /** One <sample> element as the player plays it. */
    struct PresetZone
    {
        int index = 0; ///< its place among the preset's samples, from 0
        int group = 0; ///< the index of its <group>, from 0
        juce::String path; ///< as the preset writes it
        juce::File file; ///< where it resolves, relative to the preset's folder
        bool outsideFolder = false; ///< the path leads out of the preset's folder
        bool backslashes = false; ///< the path separates its folders with "\", which Windows alone reads

        int loNote = 0, hiNote = 127, loVel = 0, hiVel = 127, rootNote = 60;
        double tuning = 0.0; ///< semitones: globalTuning, groupTuning and tuning added
        double pitchKeyTrack = 1.0;
        double gain = 1.0; ///< linear: the volumes of <groups>, <group> and <sample> multiplied
        double pan = 0.0; ///< from -100 (left) to 100 (right)
        double ampVelTrack = 1.0;

        std::optional<juce::int64> start, end; ///< frames, both included
        std::optional<juce::int64> loopStart, loopEnd; ///< frames, both included
        std::optional<bool> loopEnabled;
        juce::int64 loopCrossfade = 0; ///< frames
        bool linearCrossfade = false; ///< loopCrossfadeMode="linear"; equal power otherwise

        ZoneEnvelope envelope;

        SequenceMode seqMode = SequenceMode::always;
        bool seqModeGiven = false;
        std::optional<int> seqPosition; ///< where given; 1 otherwise
        int seqLength = 0; ///< 0: as many as the group's highest position

        juce::StringArray tags, silencedByTags;
        bool fastSilencing = true; ///< silencingMode="fast" (the default): stopped at once rather than released

        bool releaseTrigger = false; ///< trigger="release": plays at the note's end
        double releaseTriggerDecayDb = 0.0; ///< dB a second the note was held, taken off a release trigger

        int getSeqPosition() const noexcept { return seqPosition.value_or (1); }
    };

    /** A <group> element: whether it plays, how many effects it holds and its low-pass effects, in order. */
    struct PresetGroup
    {
        bool enabled = true;
        int numEffects = 0;
        std::vector<LowPassEffect> lowPasses;
    };

    /** A UI control's <binding>, for the check: what it points at. */
    struct PresetBinding
    {
        juce::String control; ///< the control's label, or its element name where it has none
        juce::String type, level, parameter;
        std::optional<int> position, groupIndex;
    };

    /** What a preset gives the player. */
    struct PresetReading
    {
        bool readable = false; ///< it is XML with a <DecentSampler> root
        juce::String error; ///< why it is not, where it is not
        juce::File folder; ///< the folder its sample paths resolve against

        std::vector<PresetZone> zones;
        std::vector<PresetGroup> groups;
        int numInstrumentEffects = 0;
        std::vector<LowPassEffect> instrumentLowPasses; ///< the top level's low-pass effects, in order
        std::vector<PresetBinding> bindings;

        juce::StringArray notices; ///< what the player does not play, one a line ("effects: reverb, chorus")
        juce::StringArray findings; ///< values refused or out of bounds, and what was done instead
    };

    /** Reads a preset's text; its sample paths resolve against folder. Bounded: a text of more
        than maxPresetBytes, nested deeper than maxPresetDepth or with more than maxPresetZones
        samples is refused or cut short, and said so.
    */
    PresetReading readPreset (const juce::String& text, const juce::File& folder);

    /** Reads a preset file, its paths resolving against its folder. */
    PresetReading readPresetFile (const juce::File& presetFile);

    constexpr juce::int64 maxPresetBytes = 64 * 1024 * 1024;
    constexpr int maxPresetDepth = 64;
    constexpr int maxPresetZones = 100000;
} // namespace sorvane
