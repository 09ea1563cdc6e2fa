// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundFontImport.h"

#include "ImportedFilter.h"
#include "SourcePaths.h"
#include "VelocityBands.h"

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace sorvane
{
    namespace
    {
        // Generators carried over, or read to place the others.
        bool isCarried (int generator)
        {
            switch (generator)
            {
                case sf2::startAddrsOffset:
                case sf2::endAddrsOffset:
                case sf2::startloopAddrsOffset:
                case sf2::endloopAddrsOffset:
                case sf2::startAddrsCoarseOffset:
                case sf2::endAddrsCoarseOffset:
                case sf2::initialFilterFc:
                case sf2::pan:
                case sf2::attackVolEnv:
                case sf2::decayVolEnv:
                case sf2::sustainVolEnv:
                case sf2::releaseVolEnv:
                case sf2::keynumToVolEnvDecay:
                case sf2::instrument:
                case sf2::keyRange:
                case sf2::velRange:
                case sf2::startloopAddrsCoarseOffset:
                case sf2::initialAttenuation:
                case sf2::endloopAddrsCoarseOffset:
                case sf2::coarseTune:
                case sf2::fineTune:
                case sf2::sampleID:
                case sf2::sampleModes:
                case sf2::scaleTuning:
                case sf2::exclusiveClass:
                case sf2::overridingRootKey:
                    return true;
                default:
                    return false;
            }
        }

        // The cutoff a zone's filter stands at: its own, moved by the modulation envelope where
        // that sweeps it by its mean over a note's first second, the sweep itself named.
        int getStandingCutoff (const SoundFontRegion& region)
        {
            const auto amount = [&region] (int generator) { return region.amounts[(size_t) generator]; };
            const auto sweep = amount (sf2::modEnvToFilterFc);

            if (sweep == 0)
                return amount (sf2::initialFilterFc);

            const auto mean = getModulationEnvelopeMean (amount (sf2::delayModEnv),
                                                         amount (sf2::attackModEnv),
                                                         amount (sf2::holdModEnv),
                                                         amount (sf2::decayModEnv),
                                                         amount (sf2::sustainModEnv));
            return amount (sf2::initialFilterFc) + (int) std::lround (sweep * mean);
        }

        // Seconds from timecents, within the range the format allows.
        double secondsOf (int timecents) { return std::pow (2.0, juce::jlimit (-12000, 8000, timecents) / 1200.0); }

        double rounded (double value, double step) { return std::round (value / step) * step; }

        // A name safe in a file name on every system, kept readable.
        juce::String toFileName (const juce::String& name, const juce::String& fallback)
        {
            // Gathered as bytes, every character kept being ASCII, as a string finds its end again
            // at every character added.
            std::string kept;
            kept.reserve ((size_t) name.length());

            for (auto c : name)
                kept += c > 0 && c < 128
                                && (juce::CharacterFunctions::isLetterOrDigit (c)
                                    || std::strchr (" -_.()+&,", (int) c) != nullptr)
                            ? (char) c
                            : '_';

            const auto safe = juce::String (kept).trim().trimCharactersAtStart (".").trimCharactersAtEnd (". ");
            return safe.isEmpty() ? fallback : safe;
        }

        // A name not yet taken, by a count after it where it is.
        juce::String makeUnique (const juce::String& name, std::set<juce::String>& taken)
        {
            auto unique = name;

            for (int n = 2; ! taken.insert (unique.toLowerCase()).second; ++n)
                unique = name + " (" + juce::String (n) + ")";

            return unique;
        }

        juce::String describeLeftOut (const std::map<juce::String, int>& counts, int numModulators)
        {
            juce::StringArray names;
            int total = 0;

            for (auto& [name, count] : counts)
            {
                names.add (count == 1 ? name : name + " (" + juce::String (count) + ")");
                total += count;
            }

            const auto modulators = juce::String (numModulators) + (numModulators == 1 ? " modulator" : " modulators");

            if (total == 0)
                return modulators + " not carried over";

            return juce::String (total) + (total == 1 ? " generator" : " generators") + " not carried over: "
                   + names.joinIntoString (", ") + (numModulators > 0 ? "; and " + modulators : juce::String());
        }

        // One zone as a sample line, and what of it Decent Sampler has no like of, counted.
        InstrumentSample makeSample (const SoundFontRegion& region,
                                     const SoundFontSample& sample,
                                     int key,
                                     std::map<juce::String, int>& leftOut)
        {
            const auto amount = [&region] (int generator) { return region.amounts[(size_t) generator]; };
            const auto length = (juce::int64) sample.end - (juce::int64) sample.start;
            InstrumentSample line;
            auto& entry = line.entry;
            entry.loNote = region.loKey;
            entry.hiNote = region.hiKey;
            entry.loVel = juce::jmax (1, region.loVel);
            entry.hiVel = juce::jmax (1, region.hiVel);
            const auto overriding = amount (sf2::overridingRootKey);
            entry.rootNote = overriding >= 0 && overriding <= 127 ? overriding
                             : sample.originalPitch <= 127        ? sample.originalPitch
                                                                  : 60;

            // The scale tuning is how far a key moves the pitch, Decent Sampler's pitchKeyTrack; the
            // sample's correction belongs to its root, so it is scaled with the keys, as FluidSynth has it.
            const auto scale = juce::jlimit (0, 100, amount (sf2::scaleTuning));
            entry.tuningCents = 100 * amount (sf2::coarseTune) + amount (sf2::fineTune)
                                + (int) std::lround (sample.pitchCorrection * scale / 100.0);

            if (scale != 100)
                line.settings.pitchKeyTrack = scale / 100.0;

            if (amount (sf2::scaleTuning) > 100)
                ++leftOut["scaleTuning above 100 (played at 100)"];

            const auto start = (juce::int64) amount (sf2::startAddrsOffset)
                               + 32768 * (juce::int64) amount (sf2::startAddrsCoarseOffset);
            const auto end =
                length - 1 + amount (sf2::endAddrsOffset) + 32768 * (juce::int64) amount (sf2::endAddrsCoarseOffset);

            if (start > 0)
                entry.start = juce::jmin (start, length - 1);

            if (end < length - 1)
                line.end = juce::jmax (entry.start.value_or (0), end);

            // The format's loop end is the first frame after the loop; Decent Sampler's is its last.
            const auto loopStart = (juce::int64) sample.startLoop - sample.start + amount (sf2::startloopAddrsOffset)
                                   + 32768 * (juce::int64) amount (sf2::startloopAddrsCoarseOffset);
            const auto loopEnd = (juce::int64) sample.endLoop - sample.start - 1 + amount (sf2::endloopAddrsOffset)
                                 + 32768 * (juce::int64) amount (sf2::endloopAddrsCoarseOffset);
            const auto mode = amount (sf2::sampleModes) & 3;

            if ((mode == 1 || mode == 3) && loopStart >= 0 && loopStart < loopEnd && loopEnd < length)
            {
                entry.loop = SampleLoop { loopStart, loopEnd };

                // Decent Sampler loops on through the release rather than playing on to the end.
                if (mode == 3)
                    ++leftOut["sampleModes=3 (looped through the release)"];
            }
            else
            {
                if (mode == 1 || mode == 3)
                    ++leftOut["a loop outside its sample"];

                entry.loopOff = getSampleLoop (sample).has_value();
            }

            // A side of a stereo pair is panned as its zone says, as any sample is: a pair whose
            // zones leave the pan at the middle sounds there, both sides in both channels.
            entry.pan = juce::jlimit (-100, 100, (int) std::lround (amount (sf2::pan) / 5.0));

            // As FluidSynth and the hardware the format was made for: 0.4 dB for each 10 cB.
            if (const auto attenuation = juce::jlimit (0, 1440, amount (sf2::initialAttenuation)); attenuation > 0)
                entry.volumeDecibels = -0.04 * attenuation;

            if (const auto exclusive = amount (sf2::exclusiveClass); exclusive != 0)
                entry.tags = entry.silencedByTags = "exclusive" + juce::String (exclusive);

            // The decay falls 96 dB in its time, so reaching the sustain level takes its share; the
            // decay follows the key the line plays (a zone whose decay follows the key is a line a key).
            const auto sustainCb = juce::jlimit (0, 1440, amount (sf2::sustainVolEnv));
            const auto decay = secondsOf (amount (sf2::decayVolEnv) + amount (sf2::keynumToVolEnvDecay) * (60 - key));
            line.settings.attack = rounded (secondsOf (amount (sf2::attackVolEnv)), 0.001);
            line.settings.decay = rounded (decay * juce::jmin (960, sustainCb) / 960.0, 0.001);
            line.settings.sustain = sustainCb >= 960 ? 0.0 : rounded (std::pow (10.0, -sustainCb / 200.0), 0.0001);
            line.settings.release = rounded (secondsOf (amount (sf2::releaseVolEnv)), 0.001);

            // The filter's Q is carried with its cutoff, where the filter is on.
            for (int g = 0; g < sf2::count; ++g)
                if (region.set[(size_t) g] && ! isCarried (g) && amount (g) != sf2::getDefaultAmount (g)
                    && ! (g == sf2::initialFilterQ && getStandingCutoff (region) < 13500))
                    ++leftOut[sf2::getGeneratorName (g)];

            return line;
        }
    } // namespace

    std::optional<SampleLoop> getSampleLoop (const SoundFontSample& sample)
    {
        if (sample.startLoop < sample.start || sample.endLoop > sample.end || sample.startLoop + 1 >= sample.endLoop)
            return {};

        return SampleLoop { (juce::int64) (sample.startLoop - sample.start),
                            (juce::int64) (sample.endLoop - sample.start) - 1 };
    }

    SoundFontPlan planSoundFont (const SoundFont& font,
                                 const juce::File& folder,
                                 const std::vector<PresetNumber>& chosen,
                                 const std::atomic<bool>* stop)
    {
        SoundFontPlan plan;

        // Each of the font's samples once named, by its index: its file and its path in a preset.
        struct SampleName
        {
            juce::File file;
            juce::String path;
        };

        std::vector<std::optional<SampleName>> sampleNames (font.samples.size());
        std::set<juce::String> takenSamples, takenPresets;
        const auto samplesFolder = getNamedChild (folder, "Samples");

        for (auto& preset : font.presets)
        {
            // A relaxed load is one read of a word a preset: no measurable cost.
            if (stop != nullptr && stop->load (std::memory_order_relaxed))
                break;

            if (! chosen.empty()
                && std::none_of (chosen.begin(),
                                 chosen.end(),
                                 [&] (const PresetNumber& n)
                                 { return n.bank == preset.bank && n.program == preset.program; }))
                continue;

            ImportedInstrument instrument;
            instrument.fontPreset = { preset.bank, preset.program };
            // The zones without a filter share the first group; those with one a group for each
            // cutoff and Q, which carries it as its low-pass effect.
            std::vector<InstrumentGroup> groups (1);
            std::map<GroupLowPass, size_t> filteredGroups;
            std::map<juce::String, int> leftOut;
            std::set<int> used;

            // The samples this preset names so far, by index, so that each is looked for once.
            std::vector<bool> named (font.samples.size());

            for (auto& region : preset.regions)
                used.insert (region.sample);

            // A preset whose zones' velocity takes nothing off plays every velocity alike, by an ampVelTrack of 0.
            const auto flatVelocity =
                ! preset.regions.empty()
                && std::all_of (preset.regions.begin(),
                                preset.regions.end(),
                                [] (const SoundFontRegion& r) { return r.velocityToAttenuation <= 0; });

            const auto add = [&] (const SoundFontRegion& region, bool partner)
            {
                const auto& sample = font.samples[(size_t) region.sample];
                auto& sampleName = sampleNames[(size_t) region.sample];

                if (! sampleName.has_value())
                {
                    const auto fileName =
                        makeUnique (toFileName (sample.name, "sample " + juce::String (region.sample)), takenSamples)
                        + ".wav";
                    sampleName = SampleName { getNamedChild (samplesFolder, fileName), "Samples/" + fileName };
                    plan.samples.push_back ({ sampleName->file, region.sample });
                }

                if (! named[(size_t) region.sample])
                {
                    named[(size_t) region.sample] = true;
                    instrument.samples.add (sampleName->file);
                }

                // A zone whose decay follows the key becomes a line a key, each with its own decay;
                // what it leaves out is counted once.
                const auto byKey = region.amounts[(size_t) sf2::keynumToVolEnvDecay] != 0
                                   && region.amounts[(size_t) sf2::sustainVolEnv] > 0;
                std::map<juce::String, int> countedOnce;
                const auto filter =
                    carrySoundFontFilter (getStandingCutoff (region), region.amounts[(size_t) sf2::initialFilterQ]);
                auto groupIndex = (size_t) 0;

                if (filter.has_value())
                {
                    auto [found, isNewFilter] = filteredGroups.insert ({ filter->lowPass, groups.size() });

                    if (isNewFilter)
                    {
                        groups.emplace_back();
                        groups.back().lowPass = filter->lowPass;

                        if (filter->gainDecibels != 0.0)
                            groups.back().volumeDecibels = filter->gainDecibels;
                    }

                    groupIndex = found->second;

                    if (filter->resonanceCapped)
                        ++leftOut["initialFilterQ above 169 cB (played at 169)"];
                }

                auto& group = groups[groupIndex];

                for (int key = region.loKey;; ++key)
                {
                    auto line = makeSample (region,
                                            sample,
                                            byKey ? key : (region.loKey + region.hiKey) / 2,
                                            key == region.loKey ? leftOut : countedOnce);

                    if (byKey)
                        line.entry.loNote = line.entry.hiNote = key;

                    // A side brought along for its partner mirrors its partner's pan.
                    if (partner)
                        line.entry.pan = -line.entry.pan;

                    line.entry.fileName = sampleName->path;

                    // The font's velocity response, a band of velocities a line where ampVelTrack
                    // alone falls short of it.
                    if (flatVelocity)
                        group.samples.push_back (std::move (line));
                    else
                        for (auto& band :
                             getVelocityBands (line.entry.loVel, line.entry.hiVel, region.velocityToAttenuation))
                        {
                            auto banded = line;
                            banded.entry.loVel = band.loVel;
                            banded.entry.hiVel = band.hiVel;
                            const auto volume = line.entry.volumeDecibels.value_or (0.0) + band.volumeDecibels;
                            banded.entry.volumeDecibels =
                                std::abs (volume) < 0.05 ? std::optional<double>() : std::optional<double> (volume);
                            group.samples.push_back (std::move (banded));
                        }

                    if (! byKey || key >= region.hiKey)
                        break;
                }
            };

            for (auto& region : preset.regions)
            {
                add (region, false);

                // A side whose partner no zone plays brings it along, so that the pair sounds whole.
                const auto& sample = font.samples[(size_t) region.sample];
                const auto partner = sample.sampleLink;

                if ((sample.sampleType & 6) != 0 && partner < (int) font.samples.size() && used.count (partner) == 0
                    && (font.samples[(size_t) partner].sampleType & 6) != 0
                    && font.samples[(size_t) partner].start < font.samples[(size_t) partner].end
                    && font.samples[(size_t) partner].end <= font.numFrames)
                {
                    auto other = region;
                    other.sample = partner;
                    add (other, true);
                }
            }

            const auto name = juce::String (preset.bank).paddedLeft ('0', 3) + "-"
                              + juce::String (preset.program).paddedLeft ('0', 3) + " "
                              + toFileName (preset.name, "preset");
            instrument.presetFile = getNamedChild (folder, makeUnique (name, takenPresets) + ".dspreset");

            if (! leftOut.empty() || preset.numModulators > 0)
                instrument.notices.add (instrument.presetFile.getFileName() + ": "
                                        + describeLeftOut (leftOut, preset.numModulators));

            for (auto& group : groups)
            {
                if (group.samples.empty())
                    continue;

                if (flatVelocity)
                    group.settings.ampVelTrack = 0.0;

                instrument.groups.push_back (std::move (group));
            }

            if (instrument.groups.empty())
                instrument.problems.add (instrument.presetFile.getFileName() + ": no zone plays a sample");

            plan.presets.push_back (std::move (instrument));
        }

        return plan;
    }

    bool writeSampleWav (const SoundFont& font,
                         const void* data,
                         size_t size,
                         const SoundFontSample& sample,
                         juce::OutputStream& out)
    {
        // A sample outside the font's data is written with no frames, as readSoundFontFrames reads it.
        const auto inside = sample.start < sample.end && sample.end <= font.numFrames
                            && font.smplOffset + 2 * font.numFrames <= size
                            && (font.sm24Offset == 0 || font.sm24Offset + font.numFrames <= size);
        const auto numFrames = inside ? (size_t) (sample.end - sample.start) : 0;
        const auto bytesPerFrame = font.sm24Offset != 0 ? 3 : 2;
        const auto loop = getSampleLoop (sample);
        const auto dataSize = (juce::uint32) (numFrames * (size_t) bytesPerFrame);
        const auto smplSize = (juce::uint32) (36 + (loop.has_value() ? 24 : 0));

        // The chunks around the frames are laid out in a few bytes of their own.
        juce::uint8 header[44], trailer[1 + 8 + 60];
        auto* at = header;
        const auto put = [&at] (juce::uint32 value, int numBytes)
        {
            for (int i = 0; i < numBytes; ++i)
                *at++ = (juce::uint8) ((value >> (8 * i)) & 0xff);
        };
        const auto putText = [&at] (const char* text)
        {
            std::memcpy (at, text, 4);
            at += 4;
        };

        putText ("RIFF");
        put (4 + (8 + 16) + (8 + dataSize + (dataSize & 1)) + (8 + smplSize), 4);
        putText ("WAVE");
        putText ("fmt ");
        put (16, 4);
        put (1, 2);
        put (1, 2);
        put (sample.sampleRate, 4);
        put (sample.sampleRate * (juce::uint32) bytesPerFrame, 4);
        put ((juce::uint32) bytesPerFrame, 2);
        put ((juce::uint32) (8 * bytesPerFrame), 2);
        putText ("data");
        put (dataSize, 4);
        jassert (at == header + sizeof (header));

        if (! out.write (header, sizeof (header)))
            return false;

        // Where the frames lie, for a sample that has some.
        const auto* bytes = static_cast<const juce::uint8*> (data);
        const auto* high = numFrames > 0 ? bytes + font.smplOffset + 2 * (size_t) sample.start : nullptr;

        // The 16-bit frames are the font's own little-endian bytes, written from where they lie.
        if (numFrames > 0 && bytesPerFrame == 2)
        {
            if (! out.write (high, dataSize))
                return false;
        }
        // The 24-bit frames are put together in one block: a byte at a time through the stream is
        // most of the import's time.
        else if (numFrames > 0)
        {
            juce::HeapBlock<juce::uint8> audio (dataSize);
            const auto* low = bytes + font.sm24Offset + sample.start;
            auto* byte = audio.get();

            for (size_t i = 0; i < numFrames; ++i)
            {
                *byte++ = low[i];
                *byte++ = high[2 * i];
                *byte++ = high[2 * i + 1];
            }

            if (! out.write (audio.get(), dataSize))
                return false;
        }

        at = trailer;

        if ((dataSize & 1) != 0)
            *at++ = 0;

        putText ("smpl");
        put (smplSize, 4);
        put (0, 4); // manufacturer
        put (0, 4); // product
        put ((juce::uint32) std::lround (1.0e9 / juce::jmax (1u, sample.sampleRate)), 4);
        put ((juce::uint32) (sample.originalPitch <= 127 ? sample.originalPitch : 60), 4);
        put (0, 4); // pitch fraction: the preset carries the correction
        put (0, 4); // SMPTE format
        put (0, 4); // SMPTE offset
        put (loop.has_value() ? 1 : 0, 4);
        put (0, 4); // sampler data

        if (loop.has_value())
        {
            put (0, 4); // cue point id
            put (0, 4); // forward
            put ((juce::uint32) loop->start, 4);
            put ((juce::uint32) loop->end, 4);
            put (0, 4); // fraction
            put (0, 4); // play count: for ever
        }

        return out.write (trailer, (size_t) (at - trailer));
    }

    juce::MemoryBlock
        makeSampleWav (const SoundFont& font, const void* data, size_t size, const SoundFontSample& sample)
    {
        juce::MemoryOutputStream out;
        writeSampleWav (font, data, size, sample, out);
        return out.getMemoryBlock();
    }
} // namespace sorvane
