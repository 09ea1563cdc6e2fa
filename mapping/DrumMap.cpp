// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrumMap.h"

#include "ChoiceApplication.h"
#include "DrumName.h"
#include "LoudnessLayers.h"
#include "Placement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace sorvane
{
    namespace
    {
        // How many of a kit's numbered drums, and what share of them, rise with their numbers for
        // the kit to be taken as numbering all its drums by their layers.
        constexpr size_t minKitRisingDrums = 4;
        constexpr double minKitRisingShare = 0.8;

        struct Hit
        {
            juce::String fileName;
            NameReading name;
            DrumName drum;
            std::optional<int> key;
            std::optional<SampleLoop> loop;
            bool fileHasLoop = false;
            bool chosen = false; ///< its key is the musician's
            std::optional<double> loudness {}; ///< in dB, where it was measured
        };

        // The toms from the lowest on the six tom keys, as far apart as their number allows, but
        // for those a name's note has taken.
        std::map<juce::String, int> placeToms (const std::vector<Hit>& hits, const std::set<int>& used)
        {
            std::vector<std::pair<double, juce::String>> toms;

            for (auto& hit : hits)
                if (hit.drum.isTom && ! hit.key.has_value()
                    && std::none_of (
                        toms.begin(), toms.end(), [&hit] (const auto& t) { return t.second == hit.drum.identity; }))
                    toms.push_back ({ hit.drum.tomHeight, hit.drum.identity });

            std::stable_sort (
                toms.begin(), toms.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

            std::vector<int> keys;

            for (auto key : { 41, 43, 45, 47, 48, 50 })
                if (used.count (key) == 0)
                    keys.push_back (key);

            std::map<juce::String, int> placed;
            const auto count = (int) toms.size();
            const auto numKeys = (int) keys.size();

            if (count == 1 && numKeys > 0)
            {
                const auto height = toms.front().first;
                const auto wanted = height < 0.5 ? 41 : height < 1.75 ? 45 : height < 2.5 ? 47 : height < 3.5 ? 50 : 45;
                placed[toms.front().second] = *std::min_element (
                    keys.begin(),
                    keys.end(),
                    [wanted] (int a, int b) { return std::abs (a - wanted) < std::abs (b - wanted); });
            }
            else if (count > 1 && count <= numKeys)
            {
                for (int i = 0; i < count; ++i)
                    placed[toms[(size_t) i].second] = keys[(size_t) std::lround (i * (numKeys - 1.0) / (count - 1))];
            }

            return placed;
        }

        // A file's hit, with the key its name gives where a note or number is that key; nothing
        // where the file raises a problem.
        std::optional<Hit> readHit (const SampleReading& reading,
                                    const MapOptions& options,
                                    const SampleChoice* choice,
                                    Placement& placement)
        {
            const auto& fileName = reading.fileName;
            const auto& file = reading.file;
            auto name = readSampleName (fileName, options.middleC);
            const auto loops = takesFileLoop (choice, options.loops);
            takePlaceChoice (choice, name);
            const auto numProblemsBefore = placement.problems.size();
            placement.addNameProblems (name, fileName);

            if (auto problem = checkPlaceChoice (choice, fileName))
                placement.problems.push_back (std::move (*problem));

            if (! file.opened)
                placement.addProblem (file.problem.value_or (Diagnostic {}), fileName);
            else if (file.audioProblem.has_value())
                placement.addProblem (*file.audioProblem, fileName);

            if (file.opened)
                placement.addLoopProblem (file, fileName, loops);

            if (placement.problems.size() != numProblemsBefore)
                return {};

            placement.addLoopNotice (file, fileName, loops);
            placement.addBrokenChunkNotice (file, fileName);

            Hit hit { fileName, name, readDrumName (fileName), {}, loops ? file.loop : std::nullopt };
            hit.fileHasLoop = file.loop.has_value() || file.loopLeftOut.has_value();

            if (file.loudness.has_value())
                hit.loudness = file.loudness->rmsDecibels;
            const auto knownDrum = hit.drum.namesADrum();

            // A note name keeps its note; a MIDI number only where the name has no other words, as
            // a number beside a drum's words tells its takes apart.
            const auto onlyANumber = hit.drum.identity.isEmpty();

            if (choice != nullptr && choice->root.has_value())
            {
                hit.key = choice->root;
                hit.chosen = true;
            }
            else if (name.note.has_value() && (! name.noteIsNumber || onlyANumber))
            {
                hit.key = name.note;
            }
            else if (name.noteProblem.has_value() && ! knownDrum)
            {
                placement.addProblem (*name.noteProblem, fileName);
                return {};
            }

            return hit;
        }

        // A hat's lone "p" ("hh_p") is its pedal, as a drummer reads it, where no other sample of
        // the kit has a dynamic marking (as a kit of "p" and "f" layers has) and none is the pedal.
        void readPedalHats (std::vector<Hit>& hits)
        {
            const auto isPedalMark = [] (const Hit& hit)
            {
                return hit.drum.key == 42 && hit.drum.looseness > 0 && ! hit.key.has_value()
                       && hit.name.layer.kind == VelocityLayer::Kind::marking
                       && hit.name.layer.token.equalsIgnoreCase ("p");
            };

            for (auto& hit : hits)
                if ((! isPedalMark (hit) && hit.name.layer.kind == VelocityLayer::Kind::marking) || hit.drum.key == 44)
                    return;

            for (auto& hit : hits)
                if (isPedalMark (hit))
                {
                    hit.drum.key = 44;
                    hit.drum.looseness = 0;
                    hit.drum.identity = (hit.drum.identity + " pedal").trim();
                    hit.name.layer = {};
                }
        }

        /** The keys of a kit taken so far, and each drum's key by its identity. */
        struct KitKeys
        {
            std::set<int> used;
            std::map<juce::String, int> keyOf;
        };

        // The keys the names and the words give, the closest of the drums that claim one key first
        // and then in name order; the second of a kind on its second key.
        KitKeys findKnownKeys (const std::vector<Hit>& hits)
        {
            KitKeys keys;
            std::map<int, std::vector<juce::String>> identitiesOnKey;

            for (auto& hit : hits)
                if (hit.key.has_value())
                    keys.used.insert (*hit.key);

            for (auto& [identity, key] : placeToms (hits, keys.used))
            {
                keys.keyOf[identity] = key;
                keys.used.insert (key);
            }

            std::vector<const Hit*> byCloseness;

            for (auto& hit : hits)
                byCloseness.push_back (&hit);

            std::stable_sort (byCloseness.begin(),
                              byCloseness.end(),
                              [] (const Hit* a, const Hit* b) { return a->drum.looseness < b->drum.looseness; });

            for (const auto* closest : byCloseness)
            {
                const auto& hit = *closest;
                const auto& drum = hit.drum;

                if (hit.key.has_value() || ! drum.key.has_value() || keys.keyOf.count (drum.identity) > 0)
                    continue;

                auto& onKey = identitiesOnKey[*drum.key];

                if (std::find (onKey.begin(), onKey.end(), drum.identity) != onKey.end())
                    continue;

                onKey.push_back (drum.identity);

                if (onKey.size() == 1 && keys.used.count (*drum.key) == 0)
                    keys.keyOf[drum.identity] = *drum.key;
                else if (onKey.size() == 2 && drum.secondKey.has_value() && keys.used.count (*drum.secondKey) == 0)
                    keys.keyOf[drum.identity] = *drum.secondKey;
                else
                    continue;

                keys.used.insert (keys.keyOf[drum.identity]);
            }

            return keys;
        }

        // A hit's key: the one its name or its drum was given, or else the first free key from
        // nextFree upwards, said so; nothing, and a problem, where no key is free.
        std::optional<int> findKey (const Hit& hit, KitKeys& keys, int& nextFree, Placement& placement)
        {
            if (hit.key.has_value())
                return hit.key;

            if (const auto found = keys.keyOf.find (hit.drum.identity); found != keys.keyOf.end())
                return found->second;

            while (nextFree <= 127 && keys.used.count (nextFree) > 0)
                ++nextFree;

            if (nextFree > 127)
            {
                placement.problems.push_back (aboutFile (Diagnostic::Kind::noFreeKey, hit.fileName));
                return {};
            }

            keys.keyOf[hit.drum.identity] = nextFree;
            keys.used.insert (nextFree);

            auto notice = aboutFile (Diagnostic::Kind::drumNotKnown, hit.fileName);
            notice.severity = Diagnostic::Severity::notice;
            notice.token = hit.drum.identity;
            notice.place.note = nextFree;
            notice.number = hit.drum.key.has_value() ? 1 : 0;
            placement.notices.push_back (std::move (notice));
            return nextFree;
        }

        PlacedSample placeHit (const Hit& hit, int key)
        {
            auto take = hit.name.take;

            if (! take.has_value() && hit.drum.take.has_value())
                take = RoundRobinTake { *hit.drum.take, hit.drum.takeToken };

            PlacedSample sample { hit.fileName, key, hit.name.layer, take, hit.name.side, 0, hit.loop };
            sample.loopOff = ! hit.loop.has_value() && hit.fileHasLoop;
            sample.rootSource = hit.chosen ? ValueSource::choice : ValueSource::name;
            sample.loudnessDecibels = hit.loudness;
            return sample;
        }

        /** A placed sample with the hit it came from. */
        struct Placed
        {
            PlacedSample sample;
            const Hit* hit;
        };

        // Whether the sample's take is only a number beside its drum's words (or it has none).
        bool takeIsOnlyANumber (const Placed* p)
        {
            return ! p->hit->name.take.has_value() && p->hit->name.layer.kind == VelocityLayer::Kind::none;
        }

        /** A drum whose numbers its loudness judged: each number's samples, in their order. */
        struct NumberedDrum
        {
            std::vector<std::vector<PlacedSample*>> numbers;
            LoudnessSet judged;
            size_t notice; ///< what was said of it, in the placement's notices
        };

        // One drum's samples, where their names tell them apart by numbers (or one by none at
        // all): velocity layers, softest first, where their loudness follows their numbers, its
        // takes otherwise; said so, with each one's loudness, where every one was measured. Stereo
        // halves go by their numbers as pairs, where every one is numbered.
        std::optional<NumberedDrum>
            layerTheNumbered (std::vector<Placed*>& onKey, Placement& placement, bool velocitiesByLoudness)
        {
            if (onKey.size() < 2 || ! std::all_of (onKey.begin(), onKey.end(), takeIsOnlyANumber))
                return {};

            const auto paired = onKey.front()->sample.side != StereoSide::none;

            if (! std::all_of (onKey.begin(),
                               onKey.end(),
                               [paired] (const Placed* p) {
                                   return (p->sample.side != StereoSide::none) == paired
                                          && (! paired || p->sample.take.has_value());
                               }))
                return {};

            // A sample without a number beside others with one is the first of them.
            for (auto* p : onKey)
                if (! p->sample.take.has_value())
                    p->sample.take = RoundRobinTake { 0, {} };

            std::stable_sort (onKey.begin(),
                              onKey.end(),
                              [] (const Placed* a, const Placed* b)
                              { return a->sample.take->number < b->sample.take->number; });

            std::vector<std::vector<PlacedSample*>> inOrder;

            for (auto* p : onKey)
            {
                auto& last = inOrder.empty() ? inOrder.emplace_back() : inOrder.back();

                if (paired && last.size() == 1 && last.front()->take->number == p->sample.take->number
                    && last.front()->side != p->sample.side)
                    last.push_back (&p->sample);
                else if (last.empty())
                    last.push_back (&p->sample);
                else
                    inOrder.push_back ({ &p->sample });

                if (! p->sample.loudnessDecibels.has_value())
                    placement.loudnessWanted.push_back (p->sample.fileName);
            }

            // Two halves of one side with one number clash in the layout; sorted, they lie side by side.
            for (size_t i = 1; i < inOrder.size(); ++i)
                if (paired && inOrder[i].front()->take->number == inOrder[i - 1].front()->take->number)
                    return {};

            if (inOrder.size() < 2)
                return {};

            if (const auto judged = layerPairsByLoudness (inOrder, placement.notices, false, velocitiesByLoudness))
                return NumberedDrum { std::move (inOrder), *judged, placement.notices.size() - 1 };

            return {};
        }

        // A kit nearly all of whose numbered drums rise with their numbers numbers its drums alike:
        // the drum whose loudness spans as far as layers do, yet does not follow its numbers, is
        // layered by them all the same, as takes of one stroke would not span so far (a rimshot or
        // a roll is louder in one stroke than another as it is played, not as it is numbered).
        void layerAsTheKitNumbers (const std::vector<NumberedDrum>& drums,
                                   Placement& placement,
                                   bool velocitiesByLoudness)
        {
            const auto rising =
                (size_t) std::count_if (drums.begin(),
                                        drums.end(),
                                        [] (const NumberedDrum& d) { return d.judged == LoudnessSet::layersRising; });

            if (rising < minKitRisingDrums || (double) rising < minKitRisingShare * (double) drums.size())
                return;

            for (auto& drum : drums)
            {
                auto& said = placement.notices[drum.notice];
                const auto [softest, loudest] =
                    std::minmax_element (said.causes.begin(),
                                         said.causes.end(),
                                         [] (const Diagnostic& a, const Diagnostic& b) { return a.number < b.number; });

                if (drum.judged != LoudnessSet::takes
                    || (double) (loudest->number - softest->number) < minLayerRiseDecibels * 10.0)
                    continue;

                for (size_t i = 0; i < drum.numbers.size(); ++i)
                    for (auto* sample : drum.numbers[i])
                    {
                        sample->layer = { VelocityLayer::Kind::number,
                                          (int) i + 1,
                                          sample->take.has_value() ? sample->take->token : juce::String() };
                        sample->take.reset();
                    }

                said.number = 1;
                said.otherNumber |= 4 + (velocitiesByLoudness ? 2 : 0);
            }
        }

        // Where a drum's layers are named by loudness words or dynamic markings but for some
        // samples, those are the layer between soft and hard (mf), its takes as numbered.
        void layerTheUnnamed (std::vector<Placed*>& onKey)
        {
            const auto first =
                std::find_if (onKey.begin(),
                              onKey.end(),
                              [] (const Placed* p) { return p->sample.layer.kind != VelocityLayer::Kind::none; });

            if (first == onKey.end())
                return;

            const auto kind = (*first)->sample.layer.kind;
            const auto middle = kind == VelocityLayer::Kind::word ? 2 : 4;
            const auto unnamed = [] (const Placed* p) { return p->sample.layer.kind == VelocityLayer::Kind::none; };

            if ((kind != VelocityLayer::Kind::word && kind != VelocityLayer::Kind::marking)
                || std::none_of (onKey.begin(), onKey.end(), unnamed))
                return;

            for (auto* p : onKey)
                if (! unnamed (p) && (p->sample.layer.kind != kind || p->sample.layer.rank == middle))
                    return;

            for (auto* p : onKey)
                if (unnamed (p))
                    p->sample.layer = { kind, middle, {} };
        }

        // The open hat is silenced by the closed and the pedal hats, as a hi-hat is.
        void chokeHats (std::vector<MapLine>& lines, Placement& placement)
        {
            const auto onKeys = [&lines] (std::initializer_list<int> keys)
            {
                return std::any_of (lines.begin(),
                                    lines.end(),
                                    [&keys] (const MapLine& line) {
                                        return std::find (keys.begin(), keys.end(), line.entry.rootNote) != keys.end();
                                    });
            };

            if (! onKeys ({ 46 }) || ! onKeys ({ 42, 44 }))
                return;

            for (auto& line : lines)
            {
                if (line.entry.rootNote == 42 || line.entry.rootNote == 44)
                    line.entry.tags = "closed-hat";
                else if (line.entry.rootNote == 46)
                    line.entry.silencedByTags = "closed-hat";
            }

            // Said once, of the first open hat, where a plan is listed.
            const auto open = std::find_if (
                lines.begin(), lines.end(), [] (const MapLine& line) { return line.entry.rootNote == 46; });
            Diagnostic said;
            said.kind = Diagnostic::Kind::hatChoked;
            said.severity = Diagnostic::Severity::detail;
            said.fileName = open->entry.fileName;
            said.place.note = 46;
            placement.notices.push_back (std::move (said));
        }
    } // namespace

    bool namesReadAsKit (const std::vector<SampleReading>& readings,
                         const MapOptions& options,
                         juce::String* noteNamedFile)
    {
        int numSamples = 0, numDrums = 0;
        juce::StringArray noteNamed;
        const ChoiceLookup choices (readings, options);

        for (auto& reading : readings)
        {
            const auto* choice = choices.find (reading);

            if (isMacCompanionFile (reading.fileName) || (choice != nullptr && choice->leftOut))
                continue;

            const auto name = readSampleName (reading.fileName, options.middleC);
            ++numSamples;

            if (name.note.has_value() && ! name.noteIsNumber)
                noteNamed.add (reading.fileName);
            else if (readDrumName (reading.fileName).namesADrum())
                ++numDrums;
        }

        // A note in one name among many drums' is a tuned hit of the kit, not an instrument's.
        const auto kit = numSamples > 0 && numDrums * 2 > numSamples
                         && (noteNamed.isEmpty() || (noteNamed.size() == 1 && numSamples >= 8));

        if (kit && noteNamedFile != nullptr)
            *noteNamedFile = noteNamed.isEmpty() ? juce::String() : noteNamed[0];

        return kit;
    }

    SampleMap mapDrumKit (const std::vector<SampleReading>& readings, const MapOptions& options)
    {
        Placement placement;
        std::vector<Hit> hits;
        const ChoiceLookup choices (readings, options);

        for (auto& reading : readings)
            if (! placement.skipsCompanionFile (reading.fileName)
                && ! leavesOutByChoice (choices.find (reading), reading.fileName, placement))
                if (auto hit = readHit (reading, options, choices.find (reading), placement))
                    hits.push_back (std::move (*hit));

        readPedalHats (hits);

        // The rest on the free keys from 60 upwards, each drum once, in name order.
        auto keys = findKnownKeys (hits);
        int nextFree = 60;

        std::vector<Placed> placed;

        for (auto& hit : hits)
            if (const auto key = findKey (hit, keys, nextFree, placement))
                placed.push_back ({ placeHit (hit, *key), &hit });

        // Each drum's samples, as their names and their loudness tell them apart.
        std::map<int, std::vector<Placed*>> byKey;

        for (auto& p : placed)
            byKey[p.sample.rootNote].push_back (&p);

        std::vector<NumberedDrum> numbered;

        for (auto& [key, onKey] : byKey)
        {
            layerTheUnnamed (onKey);

            if (auto drum = layerTheNumbered (onKey, placement, options.layersByLoudness))
                numbered.push_back (std::move (*drum));
        }

        layerAsTheKitNumbers (numbered, placement, options.layersByLoudness);

        for (auto& p : placed)
            placement.samples.push_back (std::move (p.sample));

        auto layout = placement.layOut (false, options.layersByLoudness);

        if (options.choke)
            chokeHats (layout.lines, placement);

        return placement.makeMap (std::move (layout), {}, options.middleC);
    }
} // namespace sorvane
