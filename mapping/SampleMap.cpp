// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sorvane
{
    namespace
    {
        juce::String describeNote (int note, MiddleC middleC)
        {
            return getNoteName (note, middleC) + " (" + juce::String (note) + ")";
        }

        const char* describeKind (VelocityLayer::Kind kind)
        {
            return kind == VelocityLayer::Kind::number ? "a number" : "a dynamic marking";
        }

        const char* describeSide (StereoSide side) { return side == StereoSide::left ? "left" : "right"; }

        // Where a sample sits, in words: "note C4 (60)", then its velocity layer, its round-robin
        // take and its side where they are asked for and named.
        juce::String describeSpot (const PlacedSample& sample, MiddleC middleC, bool withTake, bool withSide = false)
        {
            juce::StringArray parts { "note " + describeNote (sample.rootNote, middleC) };

            if (sample.layer.kind != VelocityLayer::Kind::none)
                parts.add ("velocity layer " + sample.layer.token);

            if (withTake && sample.take.has_value())
                parts.add ("round-robin take " + juce::String (sample.take->number));

            if (withSide && sample.side != StereoSide::none)
                parts.add (juce::String (describeSide (sample.side)) + " side");

            const auto last = parts[parts.size() - 1];
            parts.remove (parts.size() - 1);
            return parts.isEmpty() ? last : parts.joinIntoString (", ") + " and " + last;
        }

        // Why a sample cannot join the first one on its root, as far as their layers are named, or
        // nothing if it can. The first sample in name order sets how the root's layers are named.
        juce::String findLayerNamingConflict (const PlacedSample& sample, const PlacedSample& first, MiddleC middleC)
        {
            if (sample.layer.kind == first.layer.kind)
                return {};

            const auto onNote = " on the same note " + describeNote (sample.rootNote, middleC);

            if (sample.layer.kind == VelocityLayer::Kind::none)
                return "no velocity layer in the name, but " + first.fileName + onNote + " has one ("
                       + first.layer.token + ")";

            if (first.layer.kind == VelocityLayer::Kind::none)
                return "velocity layer " + sample.layer.token + " in the name, but " + first.fileName + onNote
                       + " has none";

            return "velocity layer " + sample.layer.token + " is " + describeKind (sample.layer.kind) + ", but "
                   + first.fileName + onNote + " names its layer with " + describeKind (first.layer.kind) + " ("
                   + first.layer.token + "), so the two cannot be ordered";
        }

        // The same for the takes of one root and layer.
        juce::String findTakeNamingConflict (const PlacedSample& sample, const PlacedSample& first, MiddleC middleC)
        {
            if (sample.take.has_value() == first.take.has_value())
                return {};

            const auto onSpot = " on the same " + describeSpot (first, middleC, false);

            if (! sample.take.has_value())
                return "no round-robin take in the name, but " + first.fileName + onSpot + " has one ("
                       + first.take->token + ")";

            return "round-robin take " + sample.take->token + " in the name, but " + first.fileName + onSpot
                   + " has none";
        }

        // The same for the sides of one take.
        juce::String findSideNamingConflict (const PlacedSample& sample, const PlacedSample& first, MiddleC middleC)
        {
            if ((sample.side == StereoSide::none) == (first.side == StereoSide::none))
                return {};

            const auto onSpot = " on the same " + describeSpot (first, middleC, true);

            if (sample.side == StereoSide::none)
                return "no side of a stereo pair (L or R) in the name, but " + first.fileName + onSpot + " has one";

            return "side " + juce::String (describeSide (sample.side)) + " of a stereo pair in the name, but "
                   + first.fileName + onSpot + " has none";
        }

        juce::String describeSameSpot (const PlacedSample& sample, const PlacedSample& earlier, MiddleC middleC)
        {
            const auto note = describeNote (sample.rootNote, middleC);

            if (! sample.take.has_value() && sample.side == StereoSide::none)
                return sample.layer.kind == VelocityLayer::Kind::none
                           ? "same note " + note + " as " + earlier.fileName
                                 + ", and neither name gives a velocity layer"
                           : "same note " + note + " and velocity layer as " + earlier.fileName + " ("
                                 + earlier.layer.token + " and " + sample.layer.token + ")";

            return "same " + describeSpot (sample, middleC, true, true) + " as " + earlier.fileName;
        }

        // Samples grouped by what makes them the same, keeping the order in which each group first
        // appears.
        template <typename SameGroup>
        std::vector<std::vector<PlacedSample>> groupBy (const std::vector<PlacedSample>& samples, SameGroup sameGroup)
        {
            std::vector<std::vector<PlacedSample>> groups;

            for (auto& sample : samples)
            {
                const auto group =
                    std::find_if (groups.begin(),
                                  groups.end(),
                                  [&] (const std::vector<PlacedSample>& g) { return sameGroup (g.front(), sample); });

                if (group == groups.end())
                    groups.push_back ({ sample });
                else
                    group->push_back (sample);
            }

            return groups;
        }

        /** One take of a note: a mono sample, or a stereo pair's left and right halves. */
        using Take = std::vector<PlacedSample>;

        struct Layer
        {
            std::vector<Take> takes; // in the order of their numbers
        };

        struct Root
        {
            int note = 0;
            std::vector<Layer> layers; // softest first
        };

        class Layout
        {
        public:
            Layout (MiddleC m, std::vector<MapProblem>& p) : middleC (m), problems (p) {}

            // The samples on one root, in name order.
            Root makeRoot (const std::vector<PlacedSample>& onRoot)
            {
                Root root;
                root.note = onRoot.front().rootNote;

                auto layers = groupBy (accepted (onRoot, findLayerNamingConflict),
                                       [] (const PlacedSample& a, const PlacedSample& b)
                                       { return a.layer.isSameLayerAs (b.layer); });

                std::stable_sort (layers.begin(),
                                  layers.end(),
                                  [] (const auto& a, const auto& b)
                                  { return a.front().layer.rank < b.front().layer.rank; });

                // Each layer needs a velocity of its own, and there are 127.
                if (layers.size() > 127)
                {
                    problem (onRoot.front(),
                             juce::String ((int) layers.size()) + " velocity layers on the note "
                                 + describeNote (root.note, middleC) + ", more than the 127 velocities can share");
                    return root;
                }

                for (auto& layer : layers)
                    root.layers.push_back (makeLayer (layer));

                return root;
            }

        private:
            Layer makeLayer (const std::vector<PlacedSample>& onLayer)
            {
                auto takes = groupBy (accepted (onLayer, findTakeNamingConflict),
                                      [] (const PlacedSample& a, const PlacedSample& b) {
                                          return a.take.has_value() == b.take.has_value()
                                                 && (! a.take.has_value() || a.take->number == b.take->number);
                                      });

                // Every take of a layer is named, or it has one take only.
                const auto number = [] (const Take& take)
                { return take.front().take.has_value() ? take.front().take->number : 0; };

                std::stable_sort (takes.begin(),
                                  takes.end(),
                                  [&number] (const Take& a, const Take& b) { return number (a) < number (b); });

                Layer layer;

                for (auto& take : takes)
                    if (auto halves = makeTake (take); ! halves.empty())
                        layer.takes.push_back (std::move (halves));

                return layer;
            }

            // A mono sample, or a left and a right half; nothing when the take cannot be played.
            Take makeTake (const std::vector<PlacedSample>& onTake)
            {
                const auto samples = accepted (onTake, findSideNamingConflict);
                Take halves;

                for (auto& sample : samples)
                {
                    const auto earlier =
                        std::find_if (halves.begin(),
                                      halves.end(),
                                      [&sample] (const PlacedSample& half) { return half.side == sample.side; });

                    if (earlier != halves.end())
                        problem (sample, describeSameSpot (sample, *earlier, middleC));
                    else
                        halves.push_back (sample);
                }

                if (halves.size() == 1 && halves.front().side != StereoSide::none)
                {
                    const auto& half = halves.front();
                    const auto other = half.side == StereoSide::left ? "right" : "left";
                    problem (half,
                             "the " + juce::String (describeSide (half.side)) + " half of a stereo pair, but no "
                                 + other + " half on the same " + describeSpot (half, middleC, true));
                    return {};
                }

                std::stable_sort (halves.begin(),
                                  halves.end(),
                                  [] (const PlacedSample& a, const PlacedSample& b)
                                  { return a.side == StereoSide::left && b.side != StereoSide::left; });
                return halves;
            }

            // The samples that join the first one, each other one being a problem.
            template <typename FindConflict>
            std::vector<PlacedSample> accepted (const std::vector<PlacedSample>& samples, FindConflict findConflict)
            {
                std::vector<PlacedSample> joined;

                for (auto& sample : samples)
                {
                    if (auto conflict =
                            joined.empty() ? juce::String() : findConflict (sample, samples.front(), middleC);
                        conflict.isNotEmpty())
                        problem (sample, conflict);
                    else
                        joined.push_back (sample);
                }

                return joined;
            }

            void problem (const PlacedSample& sample, const juce::String& reason)
            {
                problems.push_back ({ sample.fileName, reason });
            }

            MiddleC middleC;
            std::vector<MapProblem>& problems;
        };

        void sortProblems (std::vector<MapProblem>& problems)
        {
            std::stable_sort (problems.begin(),
                              problems.end(),
                              [] (const MapProblem& a, const MapProblem& b)
                              { return a.fileName.compare (b.fileName) < 0; });
        }
    } // namespace

    SampleMap layOutSamples (std::vector<PlacedSample> samples, bool spread, MiddleC middleC)
    {
        // By root, and within a root in name order, as the samples arrive.
        std::stable_sort (samples.begin(),
                          samples.end(),
                          [] (const PlacedSample& a, const PlacedSample& b) { return a.rootNote < b.rootNote; });

        SampleMap map;
        Layout layout (middleC, map.problems);
        std::vector<Root> roots;

        for (size_t start = 0, end = 0; start < samples.size(); start = end)
        {
            while (end < samples.size() && samples[end].rootNote == samples[start].rootNote)
                ++end;

            roots.push_back (
                layout.makeRoot ({ samples.begin() + (std::ptrdiff_t) start, samples.begin() + (std::ptrdiff_t) end }));
        }

        // Where any sample is a round robin, every note takes as many turns as the one with most.
        const auto hasRoundRobins =
            std::any_of (samples.begin(), samples.end(), [] (const PlacedSample& s) { return s.take.has_value(); });
        size_t numTurns = 1;

        for (auto& root : roots)
            for (auto& layer : root.layers)
                numTurns = std::max (numTurns, layer.takes.size());

        for (size_t r = 0; r < roots.size(); ++r)
        {
            const auto rootNote = roots[r].note;
            const auto loNote = ! spread ? rootNote : r == 0 ? 0 : (roots[r - 1].note + rootNote) / 2 + 1;
            const auto hiNote = ! spread ? rootNote : r + 1 == roots.size() ? 127 : (rootNote + roots[r + 1].note) / 2;

            const auto& layers = roots[r].layers;
            const auto numLayers = (int) layers.size();

            for (int j = 0; j < numLayers; ++j)
            {
                const auto& takes = layers[(size_t) j].takes;

                if (takes.empty())
                    continue;

                for (size_t turn = 0; turn < (hasRoundRobins ? numTurns : 1); ++turn)
                {
                    for (auto& half : takes[turn % takes.size()])
                    {
                        SampleEntry entry {
                            half.fileName, rootNote, loNote, hiNote, j * 127 / numLayers + 1, (j + 1) * 127 / numLayers
                        };
                        entry.tuningCents = half.tuningCents;
                        entry.loop = half.loop;
                        entry.seqPosition = hasRoundRobins ? (int) turn + 1 : 0;
                        entry.pan = half.side == StereoSide::left ? -100 : half.side == StereoSide::right ? 100 : 0;
                        map.entries.push_back (entry);
                    }
                }
            }
        }

        sortProblems (map.problems);
        return map;
    }

    bool isMacCompanionFile (const juce::String& fileName) { return fileName.startsWith ("._"); }

    namespace
    {
        /** A root that the audio refutes: how far off it is, and whether the name gave it. */
        struct Refuted
        {
            int semitones = 0; ///< the note it sounds less the root it was given
            bool fromName = false;
        };

        // One line for a folder whose refuted roots are all off by the same whole octaves, naming the
        // middle-C setting that fits the names where one does; nothing otherwise.
        juce::String describeOctaveShift (const std::vector<Refuted>& refuted, MiddleC middleC)
        {
            if (refuted.size() < 2)
                return {};

            const auto semitones = refuted.front().semitones;

            if (semitones % 12 != 0
                || std::any_of (refuted.begin(),
                                refuted.end(),
                                [semitones] (const Refuted& r) { return r.semitones != semitones; }))
                return {};

            const auto octaves = std::abs (semitones / 12);
            auto text = "all " + juce::String ((int) refuted.size()) + " samples whose roots their audio refutes sound "
                        + juce::String (octaves) + (octaves == 1 ? " octave " : " octaves ")
                        + (semitones > 0 ? "higher" : "lower") + " than their roots";

            // A name read with middle C as C(4 - k) numbers its octaves k more than scientific pitch.
            const auto fits = getOctaveOffset (middleC) + semitones / 12;
            const bool allFromNames =
                std::all_of (refuted.begin(), refuted.end(), [] (const Refuted& r) { return r.fromName; });

            if (allFromNames && fits >= 0 && fits <= 2)
            {
                const auto setting = "C" + juce::String (5 - fits);
                text << ": the names here count middle C as " << setting << ": --middle-c=" << setting;
            }

            return text;
        }

        constexpr double refutingSemitones = 0.7;

        // Half a cent away from zero.
        int roundCents (double cents)
        {
            return (int) (cents < 0 ? -std::floor (-cents + 0.5) : std::floor (cents + 0.5));
        }
    } // namespace

    std::vector<SampleReading> readSamples (const juce::StringArray& sortedPaths, const FileNoteReader& readFileNote)
    {
        std::vector<SampleReading> readings;
        readings.reserve ((size_t) sortedPaths.size());

        for (auto& path : sortedPaths)
        {
            auto fileName = path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
            // The listing's paths are whole and plain, and parsing each again would cost more than
            // reading its chunks.
            auto file = isMacCompanionFile (fileName) ? FileNote {}
                                                      : readFileNote (juce::File::createFileWithoutCheckingPath (path));
            readings.push_back ({ std::move (fileName), std::move (file) });
        }

        return readings;
    }

    SampleMap mapSamples (const std::vector<SampleReading>& readings, const MapOptions& options)
    {
        std::vector<PlacedSample> placed;
        std::vector<MapProblem> problems, notices;
        std::vector<Refuted> refuted;
        juce::StringArray skipped;

        for (auto& reading : readings)
        {
            const auto& fileName = reading.fileName;
            const auto& fileNote = reading.file;

            // The companion files that macOS writes beside every file on FAT and exFAT drives carry
            // a sample's name but no audio to play.
            if (isMacCompanionFile (fileName))
            {
                skipped.add (fileName);
                continue;
            }

            const auto name = readSampleName (fileName, options.middleC);
            const auto numProblemsBefore = problems.size();
            const auto problem = [&problems, &fileName] (const juce::String& reason) {
                problems.push_back ({ fileName, reason });
            };

            for (auto* nameProblem : { &name.layerProblem, &name.takeProblem })
                if (nameProblem->isNotEmpty())
                    problem (*nameProblem);

            // Every file is read for its loop and tuning. One that cannot be read as audio at all is
            // refused in every mode, as Decent Sampler could not play it either; one that can but
            // carries no note leaves the automatic mode to its name.
            const auto listen = [&fileNote] { return fileNote.listened ? fileNote.pitch : std::nullopt; };
            std::optional<int> rootNote;
            std::optional<SamplePitch> pitch;
            auto useName = options.mode == MapMode::names;

            if (! fileNote.opened)
            {
                problem (fileNote.problem);
            }
            else if (const auto roots = fileNote.disagreeingRoots)
            {
                const auto describe = [&options] (juce::int64 note)
                { return note >= 0 && note <= 127 ? describeNote ((int) note, options.middleC) : juce::String (note); };

                problem ("its smpl chunk gives the root " + describe (roots->sampler) + " and its inst chunk "
                         + describe (roots->instrument));
            }
            else if (options.mode == MapMode::pitch)
            {
                pitch = listen();

                if (pitch.has_value())
                    rootNote = pitch->note;
                else
                    problem ("no clear pitch");
            }
            else if (! useName)
            {
                rootNote = fileNote.note;
                useName = ! rootNote.has_value() && options.mode == MapMode::automatic;

                if (! rootNote.has_value() && ! useName)
                    problem (fileNote.problem);
            }

            if (useName && fileNote.opened && ! fileNote.disagreeingRoots.has_value())
            {
                if (name.noteProblem.isNotEmpty())
                    problem (name.noteProblem);
                else if (! name.note.has_value())
                    problem (options.mode == MapMode::names ? "no note in the name"
                                                            : "no note in the file or in its name");
                else
                    rootNote = name.note;
            }

            if (options.loops && fileNote.loopProblem.isNotEmpty())
                problem (fileNote.loopProblem);

            if (! rootNote.has_value() || problems.size() != numProblemsBefore)
                continue;

            // A chunk's tuning belongs to the root that chunk gives; a pitch's to the pitch.
            const auto tuningCents = pitch.has_value()           ? -roundCents (pitch->cents)
                                     : fileNote.note == rootNote ? fileNote.tuningCents
                                                                 : 0;

            // The audio is the arbiter of a root that a name or a chunk gives; a sample without a
            // clear pitch, a drum or a noise, has nothing to say.
            if (options.mode != MapMode::pitch && options.checkPitch && fileNote.listened)
            {
                // A sample may be recorded up to half a semitone off its note, and the detection can
                // err by a few cents more: only a pitch clearly away from where the root and its
                // tuning say the sample sounds refutes the root. A chunk's fraction only counts up
                // from its note, so a sample a few cents flat of A is written as G# and 95 cents.
                const auto sounded = listen();
                const auto claimed = *rootNote - tuningCents / 100.0;
                const auto bearsOut = [claimed] (double sounding)
                { return std::abs (sounding - claimed) <= refutingSemitones; };
                const auto heard = sounded.has_value() ? sounded->note + sounded->cents / 100.0 : 0.0;

                if (sounded.has_value() && ! bearsOut (heard) && ! (sounded->mayBeOctaveLower && bearsOut (heard - 12)))
                {
                    const auto fromName = useName;
                    problem ("its root is " + describeNote (*rootNote, options.middleC)
                             + (fromName ? ", from its name" : ", from its chunk") + ", but it sounds "
                             + describeNote (sounded->note, options.middleC));
                    refuted.push_back ({ sounded->note - *rootNote, fromName });
                    continue;
                }
            }

            if (options.loops && fileNote.loopLeftOut.isNotEmpty())
                notices.push_back ({ fileName, fileNote.loopLeftOut });

            placed.push_back ({ fileName,
                                *rootNote,
                                name.layer,
                                name.take,
                                name.side,
                                tuningCents,
                                options.loops ? fileNote.loop : std::nullopt });
        }

        auto map = layOutSamples (std::move (placed), options.spread, options.middleC);
        map.skipped = std::move (skipped);
        map.notices = std::move (notices);
        map.octaveHint = describeOctaveShift (refuted, options.middleC);
        map.problems.insert (map.problems.end(), problems.begin(), problems.end());
        sortProblems (map.problems);
        return map;
    }
} // namespace sorvane
