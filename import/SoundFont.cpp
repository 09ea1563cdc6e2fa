// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFont.h"

#include <optional>
#include <set>

namespace sorvane
{
    namespace sf2
    {
        const char* getGeneratorName (int generator)
        {
            static const char* const names[count] = { "startAddrsOffset",
                                                      "endAddrsOffset",
                                                      "startloopAddrsOffset",
                                                      "endloopAddrsOffset",
                                                      "startAddrsCoarseOffset",
                                                      "modLfoToPitch",
                                                      "vibLfoToPitch",
                                                      "modEnvToPitch",
                                                      "initialFilterFc",
                                                      "initialFilterQ",
                                                      "modLfoToFilterFc",
                                                      "modEnvToFilterFc",
                                                      "endAddrsCoarseOffset",
                                                      "modLfoToVolume",
                                                      "unused1",
                                                      "chorusEffectsSend",
                                                      "reverbEffectsSend",
                                                      "pan",
                                                      "unused2",
                                                      "unused3",
                                                      "unused4",
                                                      "delayModLFO",
                                                      "freqModLFO",
                                                      "delayVibLFO",
                                                      "freqVibLFO",
                                                      "delayModEnv",
                                                      "attackModEnv",
                                                      "holdModEnv",
                                                      "decayModEnv",
                                                      "sustainModEnv",
                                                      "releaseModEnv",
                                                      "keynumToModEnvHold",
                                                      "keynumToModEnvDecay",
                                                      "delayVolEnv",
                                                      "attackVolEnv",
                                                      "holdVolEnv",
                                                      "decayVolEnv",
                                                      "sustainVolEnv",
                                                      "releaseVolEnv",
                                                      "keynumToVolEnvHold",
                                                      "keynumToVolEnvDecay",
                                                      "instrument",
                                                      "reserved1",
                                                      "keyRange",
                                                      "velRange",
                                                      "startloopAddrsCoarseOffset",
                                                      "keynum",
                                                      "velocity",
                                                      "initialAttenuation",
                                                      "reserved2",
                                                      "endloopAddrsCoarseOffset",
                                                      "coarseTune",
                                                      "fineTune",
                                                      "sampleID",
                                                      "sampleModes",
                                                      "reserved3",
                                                      "scaleTuning",
                                                      "exclusiveClass",
                                                      "overridingRootKey",
                                                      "unused5",
                                                      "endOper" };
            return generator >= 0 && generator < count ? names[generator] : "generator";
        }

        int getDefaultAmount (int generator)
        {
            switch (generator)
            {
                case 8:
                    return 13500;
                case 21:
                case 23:
                case 25:
                case 26:
                case 27:
                case 28:
                case 30:
                case delayVolEnv:
                case attackVolEnv:
                case holdVolEnv:
                case decayVolEnv:
                case releaseVolEnv:
                    return -12000;
                case 46:
                case 47:
                case overridingRootKey:
                    return -1;
                case scaleTuning:
                    return 100;
                default:
                    return 0;
            }
        }
    } // namespace sf2

    namespace
    {
        juce::uint32 read32 (const juce::uint8* p) { return (juce::uint32) juce::ByteOrder::littleEndianInt (p); }
        int read16 (const juce::uint8* p) { return (int) juce::ByteOrder::littleEndianShort (p); }
        int readSigned16 (const juce::uint8* p) { return (int) (juce::int16) juce::ByteOrder::littleEndianShort (p); }

        juce::String readName (const juce::uint8* p, size_t most)
        {
            size_t length = 0;

            while (length < most && p[length] != 0)
                ++length;

            // Names are ASCII by the format; anything else is kept as Latin-1 would show it.
            juce::String name;

            for (size_t i = 0; i < length; ++i)
                name += (juce::juce_wchar) p[i];

            return name.trim();
        }

        struct Chunk
        {
            const juce::uint8* data = nullptr;
            size_t size = 0;
        };

        // The chunks of a list's body, each checked to lie inside it.
        template <typename Visit>
        bool forEachChunk (Chunk list, Visit&& visit)
        {
            size_t at = 0;

            while (at + 8 <= list.size)
            {
                const auto* header = list.data + at;
                const auto size = (size_t) read32 (header + 4);

                if (size > list.size - at - 8)
                    return false;

                visit (juce::String::fromUTF8 ((const char*) header, 4), Chunk { header + 8, size });
                at += 8 + size + (size & 1);
            }

            return true;
        }

        struct Zone
        {
            std::array<int, sf2::count> amounts {};
            std::bitset<sf2::count> set;
            int loKey = 0, hiKey = 127, loVel = 0, hiVel = 127;
            int link = -1; ///< the instrument or sample the zone ends with; -1 for a global zone
            std::optional<int> velocityToAttenuation; ///< the amount of its modulator like the default one
        };

        // A modulator the import carries over: the velocity's to the attenuation, as the default's.
        bool isVelocityToAttenuation (const juce::uint8* mod)
        {
            return read16 (mod) == sf2::velocitySource && read16 (mod + 2) == sf2::initialAttenuation
                   && read16 (mod + 6) == 0;
        }

        // Generators on a preset's zone that are not added to an instrument's, by the format.
        bool isInstrumentOnly (int generator)
        {
            switch (generator)
            {
                case sf2::startAddrsOffset:
                case sf2::endAddrsOffset:
                case sf2::startloopAddrsOffset:
                case sf2::endloopAddrsOffset:
                case sf2::startAddrsCoarseOffset:
                case sf2::endAddrsCoarseOffset:
                case sf2::startloopAddrsCoarseOffset:
                case sf2::endloopAddrsCoarseOffset:
                case 46:
                case 47:
                case sf2::sampleModes:
                case sf2::exclusiveClass:
                case sf2::overridingRootKey:
                    return true;
                default:
                    return false;
            }
        }

        // The zones of one preset or instrument, from its bags [firstBag, endBag), with
        // linkGenerator ending a local zone. A zone before the first that has no link is global.
        std::vector<Zone> readZones (Chunk bags,
                                     Chunk gens,
                                     Chunk mods,
                                     int firstBag,
                                     int endBag,
                                     int linkGenerator,
                                     const Zone& start,
                                     Zone& global)
        {
            std::vector<Zone> zones;
            const auto numBags = (int) (bags.size / 4);
            const auto numGens = (int) (gens.size / 4);

            if (firstBag < 0 || endBag > numBags - 1 || firstBag > endBag)
                return zones;

            global = start;

            for (int b = firstBag; b < endBag; ++b)
            {
                const auto firstGen = read16 (bags.data + 4 * b);
                const auto endGen = read16 (bags.data + 4 * (b + 1));

                if (firstGen > endGen || endGen > numGens)
                    continue;

                auto zone = global;
                const auto numMods = (int) (mods.size / 10);

                // A zone's modulator stands in for the global zone's of the same kind, the last one
                // given counting.
                if (mods.data != nullptr)
                    for (auto m = juce::jmin (numMods, read16 (bags.data + 4 * b + 2));
                         m < juce::jmin (numMods, read16 (bags.data + 4 * (b + 1) + 2));
                         ++m)
                        if (isVelocityToAttenuation (mods.data + 10 * m))
                            zone.velocityToAttenuation = readSigned16 (mods.data + 10 * m + 4);

                for (int g = firstGen; g < endGen; ++g)
                {
                    const auto* gen = gens.data + 4 * g;
                    const auto oper = read16 (gen);

                    if (oper == linkGenerator)
                    {
                        zone.link = read16 (gen + 2);
                        break; // the format ignores what follows the link
                    }

                    if (oper == sf2::keyRange || oper == sf2::velRange)
                    {
                        auto& lo = oper == sf2::keyRange ? zone.loKey : zone.loVel;
                        auto& hi = oper == sf2::keyRange ? zone.hiKey : zone.hiVel;
                        lo = juce::jmin ((int) gen[2], 127);
                        hi = juce::jmin ((int) gen[3], 127);
                    }
                    else if (oper < sf2::count)
                    {
                        zone.amounts[(size_t) oper] = readSigned16 (gen + 2);
                    }

                    if (oper < sf2::count)
                        zone.set.set ((size_t) oper);
                }

                if (zone.link >= 0)
                    zones.push_back (zone);
                else if (b == firstBag)
                    global = zone;
            }

            return zones;
        }
    } // namespace

    SoundFont readSoundFont (const void* data, size_t size)
    {
        SoundFont font;
        const auto* bytes = static_cast<const juce::uint8*> (data);

        if (size < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "sfbk", 4) != 0)
            return (font.error = "not a SoundFont 2 file", font);

        const auto riffSize = juce::jmin ((size_t) read32 (bytes + 4), size - 8);

        // The form type "sfbk" is the first four bytes the RIFF chunk's size counts.
        if (riffSize < 4)
            return (font.error = "not a SoundFont 2 file", font);
        Chunk smpl, sm24;
        std::map<juce::String, Chunk> pdta;

        const auto whole = forEachChunk (Chunk { bytes + 12, riffSize - 4 },
                                         [&] (const juce::String& id, Chunk chunk)
                                         {
                                             if (id != "LIST" || chunk.size < 4)
                                                 return;

                                             const auto kind = juce::String::fromUTF8 ((const char*) chunk.data, 4);
                                             const Chunk body { chunk.data + 4, chunk.size - 4 };

                                             forEachChunk (body,
                                                           [&] (const juce::String& sub, Chunk c)
                                                           {
                                                               if (kind == "INFO" && sub == "INAM")
                                                                   font.name = readName (c.data, c.size);
                                                               else if (kind == "sdta" && sub == "smpl")
                                                                   smpl = c;
                                                               else if (kind == "sdta" && sub == "sm24")
                                                                   sm24 = c;
                                                               else if (kind == "pdta")
                                                                   pdta[sub] = c;
                                                           });
                                         });

        const auto record = [&pdta] (const char* id, size_t recordSize) -> Chunk
        {
            auto found = pdta.find (id);

            if (found == pdta.end() || found->second.size < recordSize || found->second.size % recordSize != 0)
                return {};

            return found->second;
        };

        const auto phdr = record ("phdr", 38), pbag = record ("pbag", 4), pgen = record ("pgen", 4);
        const auto inst = record ("inst", 22), ibag = record ("ibag", 4), igen = record ("igen", 4);
        const auto shdr = record ("shdr", 46), pmod = record ("pmod", 10), imod = record ("imod", 10);

        if (! whole || phdr.data == nullptr || pbag.data == nullptr || pgen.data == nullptr || inst.data == nullptr
            || ibag.data == nullptr || igen.data == nullptr || shdr.data == nullptr)
            return (font.error = "not a SoundFont 2 file: its preset data is missing or cut short", font);

        font.smplOffset = (size_t) (smpl.data != nullptr ? smpl.data - bytes : 0);
        font.numFrames = smpl.size / 2;

        // The low bytes count only where they are there for every frame.
        if (sm24.data != nullptr && sm24.size >= font.numFrames)
            font.sm24Offset = (size_t) (sm24.data - bytes);

        const auto numSamples = shdr.size / 46 - 1;

        for (size_t s = 0; s < numSamples; ++s)
        {
            const auto* p = shdr.data + 46 * s;
            SoundFontSample sample;
            sample.name = readName (p, 20);
            sample.start = read32 (p + 20);
            sample.end = read32 (p + 24);
            sample.startLoop = read32 (p + 28);
            sample.endLoop = read32 (p + 32);
            sample.sampleRate = read32 (p + 36);
            sample.originalPitch = p[40];
            sample.pitchCorrection = (int) (juce::int8) p[41];
            sample.sampleLink = read16 (p + 42);
            sample.sampleType = read16 (p + 44);
            font.samples.push_back (sample);
        }

        const auto isPlayable = [&font] (const SoundFontSample& sample)
        {
            return sample.start < sample.end && sample.end <= font.numFrames && (sample.sampleType & 0x8000) == 0
                   && sample.sampleRate >= 400 && sample.sampleRate <= 384000;
        };

        Zone defaults;

        for (int g = 0; g < sf2::count; ++g)
            defaults.amounts[(size_t) g] = sf2::getDefaultAmount (g);

        const Zone noOffsets;
        const auto numInstruments = (int) (inst.size / 22) - 1;
        const auto modulatorsOf = [] (Chunk bags, Chunk mods, int firstBag, int endBag)
        {
            const auto numBags = (int) (bags.size / 4);

            if (mods.data == nullptr || firstBag < 0 || endBag > numBags - 1 || firstBag > endBag)
                return 0;

            int count = 0;

            for (auto m = juce::jlimit (0, (int) (mods.size / 10), read16 (bags.data + 4 * firstBag + 2));
                 m < juce::jlimit (0, (int) (mods.size / 10), read16 (bags.data + 4 * endBag + 2));
                 ++m)
                if (! isVelocityToAttenuation (mods.data + 10 * m))
                    ++count;

            return count;
        };

        for (size_t p = 0; p + 1 < phdr.size / 38; ++p)
        {
            const auto* header = phdr.data + 38 * p;
            SoundFontPreset preset;
            preset.name = readName (header, 20);
            preset.program = read16 (header + 20);
            preset.bank = read16 (header + 22);
            const auto firstBag = read16 (header + 24), endBag = read16 (header + 38 + 24);
            preset.numModulators = juce::jmax (0, modulatorsOf (pbag, pmod, firstBag, endBag));
            Zone presetGlobal;
            std::set<int> instrumentsCounted;

            for (auto& presetZone :
                 readZones (pbag, pgen, pmod, firstBag, endBag, sf2::instrument, noOffsets, presetGlobal))
            {
                if (presetZone.link >= numInstruments)
                    continue;

                const auto* instHeader = inst.data + 22 * presetZone.link;
                const auto instFirst = read16 (instHeader + 20), instEnd = read16 (instHeader + 22 + 20);

                // An instrument's modulators count once, however many zones play it.
                if (instrumentsCounted.insert (presetZone.link).second)
                    preset.numModulators += juce::jmax (0, modulatorsOf (ibag, imod, instFirst, instEnd));

                Zone instGlobal;

                for (auto& zone : readZones (ibag, igen, imod, instFirst, instEnd, sf2::sampleID, defaults, instGlobal))
                {
                    if (zone.link >= (int) numSamples || ! isPlayable (font.samples[(size_t) zone.link]))
                        continue;

                    SoundFontRegion region;
                    region.sample = zone.link;
                    region.loKey = juce::jmax (zone.loKey, presetZone.loKey);
                    region.hiKey = juce::jmin (zone.hiKey, presetZone.hiKey);
                    region.loVel = juce::jmax (zone.loVel, presetZone.loVel);
                    region.hiVel = juce::jmin (zone.hiVel, presetZone.hiVel);

                    if (region.loKey > region.hiKey || region.loVel > region.hiVel)
                        continue;

                    region.set = zone.set | presetZone.set;
                    region.velocityToAttenuation =
                        zone.velocityToAttenuation.value_or (sf2::defaultVelocityToAttenuation)
                        + presetZone.velocityToAttenuation.value_or (0);

                    for (size_t g = 0; g < (size_t) sf2::count; ++g)
                        region.amounts[g] = zone.amounts[g] + (isInstrumentOnly ((int) g) ? 0 : presetZone.amounts[g]);

                    preset.regions.push_back (region);
                }
            }

            font.presets.push_back (std::move (preset));
        }

        return font;
    }

    std::vector<juce::int32>
        readSoundFontFrames (const SoundFont& font, const void* data, size_t size, const SoundFontSample& sample)
    {
        std::vector<juce::int32> frames;
        const auto* bytes = static_cast<const juce::uint8*> (data);

        if (sample.start >= sample.end || sample.end > font.numFrames || font.smplOffset + 2 * font.numFrames > size
            || (font.sm24Offset != 0 && font.sm24Offset + font.numFrames > size))
            return frames;

        frames.reserve (sample.end - sample.start);

        for (auto i = sample.start; i < sample.end; ++i)
        {
            auto value = (juce::int32) (juce::uint32) read16 (bytes + font.smplOffset + 2 * i) << 16;

            if (font.sm24Offset != 0)
                value |= (juce::int32) bytes[font.sm24Offset + i] << 8;

            frames.push_back (value);
        }

        return frames;
    }
} // namespace sorvane
