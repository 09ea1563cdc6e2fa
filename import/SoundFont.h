// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A SoundFont 2 file read from its bytes: its samples' headers, and each preset's zones already
// combined by the format's rules (global zones as defaults, the preset's generators added to the
// instrument's, key and velocity ranges intersected). Every chunk size and index is checked, so
// no reading leaves the bytes given.

#include <juce_core/juce_core.h>

#include <array>
#include <bitset>

namespace sorvane
{
    /** The generators by the numbers the format gives them. */
    namespace sf2
    {
        enum Generator
        {
            startAddrsOffset = 0,
            endAddrsOffset = 1,
            startloopAddrsOffset = 2,
            endloopAddrsOffset = 3,
            startAddrsCoarseOffset = 4,
            initialFilterFc = 8,
            initialFilterQ = 9,
            modEnvToFilterFc = 11,
            endAddrsCoarseOffset = 12,
            pan = 17,
            delayModEnv = 25,
            attackModEnv = 26,
            holdModEnv = 27,
            decayModEnv = 28,
            sustainModEnv = 29,
            delayVolEnv = 33,
            attackVolEnv = 34,
            holdVolEnv = 35,
            decayVolEnv = 36,
            sustainVolEnv = 37,
            releaseVolEnv = 38,
            keynumToVolEnvHold = 39,
            keynumToVolEnvDecay = 40,
            instrument = 41,
            keyRange = 43,
            velRange = 44,
            startloopAddrsCoarseOffset = 45,
            initialAttenuation = 48,
            endloopAddrsCoarseOffset = 50,
            coarseTune = 51,
            fineTune = 52,
            sampleID = 53,
            sampleModes = 54,
            scaleTuning = 56,
            exclusiveClass = 57,
            overridingRootKey = 58,
            count = 61
        };

        /** The generator's name as the format gives it; "generator" for a number past them. */
        const char* getGeneratorName (int generator);

        /** What a generator is worth where no zone sets it. */
        int getDefaultAmount (int generator);

        /** The amount of the format's default modulator from velocity to the initial attenuation. */
        constexpr int defaultVelocityToAttenuation = 960;

        /** The default modulator's source: the velocity, negative, unipolar and concave. A zone's
            own modulator from it to the initial attenuation, with no amount source, stands in for
            the default one.
        */
        constexpr int velocitySource = 0x0502;
    } // namespace sf2

    struct SoundFontSample
    {
        juce::String name;
        juce::uint32 start = 0, end = 0; ///< frames of the font's data; end is the first after the sample
        juce::uint32 startLoop = 0, endLoop = 0; ///< endLoop is the first frame after the loop
        juce::uint32 sampleRate = 0;
        int originalPitch = 60; ///< the MIDI key it was recorded at; 255 for none
        int pitchCorrection = 0; ///< cents
        int sampleLink = 0;
        int sampleType = 1; ///< 1 mono, 2 right, 4 left, 8 linked; 0x8000 and up in ROM
    };

    /** One combined zone: each generator's amount (its default where no zone sets it), which were
        set, and the ranges.
    */
    struct SoundFontRegion
    {
        std::array<int, sf2::count> amounts {};
        std::bitset<sf2::count> set;
        int loKey = 0, hiKey = 127, loVel = 0, hiVel = 127;
        int sample = 0; ///< an index into the samples, checked

        /** The amount of the modulator from velocity to the initial attenuation (the format's
            default one, concave, from the loudest down): the default's 960 cB unless the
            instrument's zones give their own, and the preset's zones' added.
        */
        int velocityToAttenuation = sf2::defaultVelocityToAttenuation;
    };

    struct SoundFontPreset
    {
        juce::String name;
        int bank = 0, program = 0;
        std::vector<SoundFontRegion> regions;
        int numModulators = 0; ///< the modulators its zones and its instruments' zones carry, but the velocity's
    };

    struct SoundFont
    {
        juce::String name; ///< INAM; empty for none
        std::vector<SoundFontSample> samples;
        std::vector<SoundFontPreset> presets;
        size_t smplOffset = 0; ///< where the 16-bit sample data starts in the bytes
        size_t numFrames = 0; ///< the frames that data holds
        size_t sm24Offset = 0; ///< where the low bytes of 24-bit data start; 0 for none
        juce::String error; ///< why the bytes are not a SoundFont; empty if they are
    };

    /** Reads the bytes as a SoundFont 2 file. A sample whose frames lie outside the data, and a
        zone naming what is not there, are left out.
    */
    SoundFont readSoundFont (const void* data, size_t size);

    /** The sample's frames [start, end) as 32-bit values, left-aligned: the 16 bits, and the sm24
        byte below them where the font has one. None where they lie outside the bytes.
    */
    std::vector<juce::int32>
        readSoundFontFrames (const SoundFont& font, const void* data, size_t size, const SoundFontSample& sample);
} // namespace sorvane
