// SPDX-License-Identifier: GPL-3.0-or-later
#include "HydrogenKit.h"
#include "ImportedFilter.h"

#include "files/Utf8.h"
#include "mapping/DrumName.h"
#include "player/PresetXml.h"
#include "preset/NumberText.h"
#include "samplefile/SampleFileFacts.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace sorvane
{
    namespace
    {
        juce::String textOf (const juce::XmlElement& parent, const char* tag)
        {
            if (auto* child = parent.getChildByName (tag))
                return child->getAllSubText().trim();

            return {};
        }

        std::optional<double> numberOf (const juce::XmlElement& parent, const char* tag)
        {
            const auto text = textOf (parent, tag);

            if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
                return {};

            return readNumberText (text);
        }

        double gainInDecibels (double gain) { return gain > 0 ? juce::jmax (-144.0, 20 * std::log10 (gain)) : -144.0; }

        struct Layer
        {
            const juce::XmlElement* element;
            int component; ///< which of the instrument's components it is in; each sounds of its own
            double componentGain;
        };

        // The layers of an instrument: in its components (Hydrogen 0.9.7 on), or its own.
        std::vector<Layer> findLayers (const juce::XmlElement& instrument)
        {
            std::vector<Layer> layers;
            int count = 0;

            for (auto* component : instrument.getChildWithTagNameIterator ("instrumentComponent"))
            {
                const auto gain = numberOf (*component, "gain").value_or (1);

                for (auto* layer : component->getChildWithTagNameIterator ("layer"))
                    layers.push_back ({ layer, count, gain });

                ++count;
            }

            for (auto* layer : instrument.getChildWithTagNameIterator ("layer"))
                layers.push_back ({ layer, count, 1.0 });

            if (layers.empty() && instrument.getChildByName ("filename") != nullptr)
                layers.push_back ({ &instrument, count, 1.0 });

            return layers;
        }

        struct Instrument
        {
            const juce::XmlElement* element;
            juce::String name;
            DrumName drum;
            int key = -1;
        };

        // Each instrument on the key its name gives, the closest of those that claim one key first
        // and then in the kit's order, a second of a kind on that kind's second key, toms from the
        // lowest over the six tom keys, and the rest on the key the kit sends for them, else on the
        // first free key from 60 up.
        void placeInstruments (std::vector<Instrument>& instruments)
        {
            std::set<int> taken;
            const auto take = [&taken] (Instrument& instrument, std::optional<int> key)
            {
                if (! key.has_value() || *key < 0 || *key > 127 || taken.count (*key) > 0)
                    return false;

                instrument.key = *key;
                taken.insert (*key);
                return true;
            };

            std::vector<Instrument*> byCloseness;

            for (auto& instrument : instruments)
                byCloseness.push_back (&instrument);

            std::stable_sort (byCloseness.begin(),
                              byCloseness.end(),
                              [] (auto* a, auto* b) { return a->drum.looseness < b->drum.looseness; });

            for (auto* instrument : byCloseness)
                if (! take (*instrument, instrument->drum.key))
                    take (*instrument, instrument->drum.secondKey);

            std::vector<Instrument*> toms;

            for (auto& instrument : instruments)
                if (instrument.key < 0 && instrument.drum.isTom)
                    toms.push_back (&instrument);

            std::stable_sort (
                toms.begin(), toms.end(), [] (auto* a, auto* b) { return a->drum.tomHeight < b->drum.tomHeight; });
            const int tomKeys[] = { 41, 43, 45, 47, 48, 50 };

            for (size_t i = 0; i < toms.size() && i < 6; ++i)
                take (*toms[i],
                      tomKeys[toms.size() == 1
                                  ? 2
                                  : (int) std::lround ((double) i * 5.0
                                                       / (double) (juce::jmin ((size_t) 6, toms.size()) - 1))]);

            for (auto& instrument : instruments)
            {
                if (instrument.key >= 0)
                    continue;

                if (const auto sent = numberOf (*instrument.element, "midiOutNote");
                    ! take (instrument, sent.has_value() ? std::optional<int> ((int) *sent) : std::nullopt))
                    for (int key = 60; key <= 127 && ! take (instrument, key); ++key)
                    {
                    }
            }
        }

        /** Hydrogen's envelope: its times in frames of the sample as it plays them, its sustain a
            level from 0 to 1.
        */
        struct Envelope
        {
            double attack = 0, decay = 0, sustain = 1, release = 1000;

            bool isHydrogensDefault() const { return attack == 0 && decay == 0 && sustain == 1 && release == 1000; }
        };

        // Each value held where Hydrogen holds it: its release takes 256 frames at least.
        Envelope readEnvelope (const juce::XmlElement& instrument)
        {
            Envelope envelope;
            envelope.attack = juce::jlimit (0.0, 100000.0, numberOf (instrument, "Attack").value_or (0));
            envelope.decay = juce::jlimit (0.0, 100000.0, numberOf (instrument, "Decay").value_or (0));
            envelope.sustain = juce::jlimit (0.0, 1.0, numberOf (instrument, "Sustain").value_or (1));
            envelope.release = juce::jlimit (256.0, 100256.0, numberOf (instrument, "Release").value_or (1000));
            return envelope;
        }

        // The sample's own rate, or 0 where its format cannot be read.
        int readSampleRate (const juce::File& file)
        {
            juce::FileInputStream stream (file);

            if (! stream.openedOk())
                return 0;

            const auto facts = readSampleFileFacts (stream);
            return facts.format.has_value() ? facts.format->sampleRate : 0;
        }

        // Hydrogen steps its envelope by the sample's frames each frame of output plays, so its
        // times are the sample's frames at its rate, sped up by its pitch. What the template's
        // groups already say (no attack or decay, full sustain) is left to them; the release,
        // which is not the template's, is always given.
        // A kit's wildest pitches make no time to write: nothing then.
        std::optional<VoiceSettings> timeEnvelope (const Envelope& envelope, int sampleRate, double semitones)
        {
            const auto framesPerSecond = sampleRate * std::pow (2.0, semitones / 12.0);

            if (! std::isfinite (framesPerSecond) || framesPerSecond < 1)
                return {};

            const auto seconds = [framesPerSecond] (double frames)
            { return std::round (frames / framesPerSecond * 1000.0) / 1000.0; };
            VoiceSettings settings;

            if (envelope.attack > 0)
                settings.attack = seconds (envelope.attack);

            if (envelope.decay > 0)
                settings.decay = seconds (envelope.decay);

            if (envelope.sustain < 1)
                settings.sustain = envelope.sustain;

            settings.release = seconds (envelope.release);
            return settings;
        }

        bool sameEnvelope (const VoiceSettings& a, const VoiceSettings& b)
        {
            return a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain && a.release == b.release;
        }

        // Hydrogen plays the first layer of each component whose range holds the velocity, so each
        // layer gets the velocities it would be the first for.
        std::vector<std::pair<int, int>> findVelocities (const std::vector<Layer>& layers)
        {
            std::vector<std::pair<int, int>> ranges (layers.size(), { 0, -1 });

            for (int velocity = 1; velocity <= 127; ++velocity)
            {
                const auto level = velocity / 127.0;
                std::set<int> played;

                for (size_t i = 0; i < layers.size(); ++i)
                {
                    const auto& layer = *layers[i].element;
                    const auto lo = numberOf (layer, "min").value_or (0), hi = numberOf (layer, "max").value_or (1);

                    // Hydrogen's bounds have six digits, so a top of 1 is reached by a level a hair
                    // below it.
                    if (played.count (layers[i].component) == 0 && level >= lo - 1e-6 && level <= hi + 1e-6)
                    {
                        auto& range = ranges[i];
                        range.first = range.second < 0 ? velocity : range.first;
                        range.second = velocity;
                        played.insert (layers[i].component);
                    }
                }
            }

            return ranges;
        }
    } // namespace

    ImportedInstrument convertHydrogenKit (const juce::XmlElement& drumkit,
                                           const SampleFinder& findSample,
                                           std::vector<std::vector<juce::File>>& groupFiles)
    {
        ImportedInstrument kit;
        std::vector<Instrument> instruments;
        std::map<juce::String, int> leftOut;

        if (auto* list = drumkit.getChildByName ("instrumentList"))
            for (auto* element : list->getChildWithTagNameIterator ("instrument"))
            {
                const auto name = textOf (*element, "name");
                instruments.push_back ({ element, name, readDrumName (name), -1 });
            }

        placeInstruments (instruments);

        // A mute group: an instrument played stops the others in its group.
        std::map<int, juce::StringArray> muteGroups;

        for (auto& instrument : instruments)
            if (const auto group = numberOf (*instrument.element, "muteGroup"); group.has_value() && *group >= 0)
                muteGroups[(int) *group].add ("instrument" + juce::String (instrument.key));

        for (auto& instrument : instruments)
        {
            const auto& element = *instrument.element;
            const auto layers = findLayers (element);

            if (layers.empty())
                continue;

            if (textOf (element, "isMuted") == "true")
            {
                ++leftOut["muted instruments"];
                continue;
            }

            InstrumentGroup group;
            const auto gain = numberOf (element, "volume").value_or (1) * numberOf (element, "gain").value_or (1);

            if (gain != 1)
                group.volumeDecibels = gainInDecibels (gain);

            // Hydrogen before 1.0 pans by a level for each side, 1.0 on by one number.
            if (const auto pan = numberOf (element, "pan"))
                group.pan = (int) std::lround (juce::jlimit (-1.0, 1.0, *pan) * 100);
            else if (const auto left = numberOf (element, "pan_L"), right = numberOf (element, "pan_R");
                     left.has_value() && right.has_value())
                group.pan = (int) std::lround (juce::jlimit (-1.0, 1.0, *right - *left) * 100);

            group.tuningCents = (int) std::lround (numberOf (element, "pitchOffset").value_or (0) * 100);

            if (const auto mute = numberOf (element, "muteGroup"); mute.has_value() && *mute >= 0)
            {
                const auto tag = "instrument" + juce::String (instrument.key);
                auto others = muteGroups[(int) *mute];
                others.removeString (tag);
                group.settings.tags = tag;
                group.settings.silencedByTags = others.joinIntoString (",");
            }

            if (numberOf (element, "randomPitchFactor").value_or (0) != 0)
                ++leftOut["randomPitchFactor"];

            // Hydrogen's filter stands still for every note, so it is the group's low-pass effect.
            if (textOf (element, "filterActive") == "true")
            {
                const auto carried = carryHydrogenFilter (numberOf (element, "filterCutoff").value_or (1.0),
                                                          numberOf (element, "filterResonance").value_or (0.0));

                if (carried.has_value())
                    group.lowPass = carried->lowPass;

                if (carried.has_value() && carried->resonanceCapped)
                    ++leftOut["filterResonance past the low-pass effect's highest (played at its highest)"];
                else if (! carried.has_value() && numberOf (element, "filterResonance").value_or (0.0) >= 1.0)
                    ++leftOut["filterActive"];
            }

            // Hydrogen's own envelope where it is not the one every kit starts with.
            const auto envelope = readEnvelope (element);
            const auto hasEnvelope = ! envelope.isHydrogensDefault();
            const auto instrumentPitch = numberOf (element, "pitchOffset").value_or (0);
            bool envelopeTimed = true;

            if (textOf (element, "isStopNote") == "true")
                ++leftOut["isStopNote"];

            const auto selection = textOf (element, "sampleSelectionAlgo");
            const auto velocities = findVelocities (layers);
            std::vector<juce::File> files;
            std::map<std::tuple<int, int, int>, int> takes;

            for (size_t i = 0; i < layers.size(); ++i)
            {
                const auto& layer = *layers[i].element;
                const auto path = textOf (layer, "filename");
                const auto found = findSample (path);

                if (found.error.isNotEmpty() || ! isSampleFileName (path))
                {
                    kit.problems.add (
                        instrument.name + ": sample " + path + ": "
                        + (found.error.isNotEmpty() ? found.error : juce::String ("not a WAV, AIFF or FLAC file")));
                    continue;
                }

                InstrumentSample sample;
                auto& entry = sample.entry;
                entry.rootNote = entry.loNote = entry.hiNote = instrument.key;
                auto range = velocities[i];

                // Round robins and random picks take turns among the layers of one range.
                if (selection == "ROUND_ROBIN" || selection == "RANDOM")
                {
                    // The kit's bounds are levels from 0 to 1, whatever a file says.
                    const auto lo = juce::jlimit (0.0, 1.0, numberOf (layer, "min").value_or (0));
                    const auto hi = juce::jlimit (0.0, 1.0, numberOf (layer, "max").value_or (1));
                    range = { juce::jmax (1, (int) std::lround (lo * 127)), (int) std::lround (hi * 127) };

                    if (range.first <= range.second)
                        entry.seqPosition = ++takes[{ layers[i].component, range.first, range.second }];
                    else
                        range = { 0, -1 };
                }

                if (range.second < 0)
                {
                    ++leftOut["a layer no velocity plays (" + path + ")"];
                    continue;
                }

                entry.loVel = range.first;
                entry.hiVel = range.second;

                if (const auto layerGain = numberOf (layer, "gain").value_or (1) * layers[i].componentGain;
                    layerGain != 1)
                    entry.volumeDecibels = gainInDecibels (layerGain);

                entry.tuningCents = (int) std::lround (numberOf (layer, "pitch").value_or (0) * 100);

                if (hasEnvelope)
                {
                    const auto timed = timeEnvelope (envelope,
                                                     readSampleRate (found.file),
                                                     instrumentPitch + numberOf (layer, "pitch").value_or (0));
                    envelopeTimed = envelopeTimed && timed.has_value();
                    sample.settings = timed.value_or (VoiceSettings {});
                }

                group.samples.push_back (sample);
                files.push_back (found.file);
            }

            // One envelope for the group where its layers' agree (as they do at one rate and pitch),
            // else each layer's own; none where a sample's rate is not known or its pitch too wild.
            if (hasEnvelope && ! envelopeTimed)
            {
                ++leftOut["envelope (no time for a sample's rate and pitch)"];

                for (auto& sample : group.samples)
                    sample.settings = {};
            }
            else if (hasEnvelope && ! group.samples.empty()
                     && std::all_of (group.samples.begin(),
                                     group.samples.end(),
                                     [&group] (const InstrumentSample& sample)
                                     { return sameEnvelope (sample.settings, group.samples.front().settings); }))
            {
                const auto shared = group.samples.front().settings;
                group.settings.attack = shared.attack;
                group.settings.decay = shared.decay;
                group.settings.sustain = shared.sustain;
                group.settings.release = shared.release;

                for (auto& sample : group.samples)
                    sample.settings = {};
            }

            if (! takes.empty())
            {
                group.seqMode = selection == "RANDOM" ? "random" : "round_robin";

                for (auto& [place, count] : takes)
                    group.seqLength = juce::jmax (group.seqLength, count);
            }

            if (! group.samples.empty())
            {
                kit.groups.push_back (group);
                groupFiles.push_back (files);
            }
        }

        if (! leftOut.empty())
        {
            juce::StringArray names;

            for (auto& [name, count] : leftOut)
                names.add (count == 1 ? name : name + " (" + juce::String (count) + ")");

            kit.notices.add ("not carried over: " + names.joinIntoString (", "));
        }

        if (kit.groups.empty() && kit.problems.isEmpty())
            kit.problems.add ("no instrument has a sample");

        return kit;
    }

    ImportedInstrument importHydrogenKit (const juce::File& kitFolder)
    {
        const auto xmlFile = kitFolder.getChildFile ("drumkit.xml");
        ImportedInstrument failed;
        juce::MemoryBlock bytes;

        if (xmlFile.getSize() > 4 * 1024 * 1024)
            return (failed.problems.add ("drumkit.xml: larger than 4 MB"), failed);

        if (const auto error = readSourceFile (xmlFile, bytes); error.isNotEmpty())
            return (failed.problems.add ("drumkit.xml: " + error), failed);

        if (! isValidUtf8 ((const char*) bytes.getData(), bytes.getSize()))
            return (failed.problems.add ("drumkit.xml: not UTF-8"), failed);

        juce::String error;
        const auto root = parsePresetXml ((const char*) bytes.getData(), bytes.getSize(), 32, error, true);

        if (root == nullptr || ! root->hasTagName ("drumkit_info"))
            return (
                failed.problems.add ("drumkit.xml: " + (root == nullptr ? error : juce::String ("no <drumkit_info>"))),
                failed);

        std::vector<std::vector<juce::File>> groupFiles;
        SourcePathFinder finder;
        auto kit = convertHydrogenKit (
            *root, [&] (const juce::String& path) { return finder.find (kitFolder, path, kitFolder); }, groupFiles);
        placePreset (kit, kitFolder, kitFolder.getFileName(), groupFiles);
        return kit;
    }
} // namespace sorvane
