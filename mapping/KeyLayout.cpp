// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyLayout.h"

#include "LoudnessLayers.h"

#include <algorithm>

namespace sorvane
{
    namespace
    {
        SamplePlace placeOf (const PlacedSample& sample)
        {
            return { sample.rootNote, sample.layer, sample.take, sample.side };
        }

        // Whether a sample cannot join the first one on its root, as far as their layers are
        // named. The first sample in name order sets how the root's layers are named.
        bool differInLayerNaming (const PlacedSample& sample, const PlacedSample& first)
        {
            return sample.layer.kind != first.layer.kind;
        }

        // The same for the takes of one root and layer.
        bool differInTakeNaming (const PlacedSample& sample, const PlacedSample& first)
        {
            return sample.take.has_value() != first.take.has_value();
        }

        // The same for the sides of one take.
        bool differInSideNaming (const PlacedSample& sample, const PlacedSample& first)
        {
            return (sample.side == StereoSide::none) != (first.side == StereoSide::none);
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
            explicit Layout (std::vector<Diagnostic>& p) : problems (p) {}

            // The samples on one root, in name order.
            Root makeRoot (const std::vector<PlacedSample>& onRoot)
            {
                Root root;
                root.note = onRoot.front().rootNote;

                auto layers = groupBy (accepted (onRoot, Diagnostic::Kind::layerNamingClash, differInLayerNaming),
                                       [] (const PlacedSample& a, const PlacedSample& b)
                                       { return a.layer.isSameLayerAs (b.layer); });

                std::stable_sort (layers.begin(),
                                  layers.end(),
                                  [] (const auto& a, const auto& b)
                                  { return a.front().layer.rank < b.front().layer.rank; });

                // Each layer needs a velocity of its own, and there are 127.
                if (layers.size() > 127)
                {
                    auto& tooMany = problem (onRoot.front(), Diagnostic::Kind::tooManyLayers);
                    tooMany.number = (juce::int64) layers.size();
                    return root;
                }

                for (auto& layer : layers)
                    root.layers.push_back (makeLayer (layer));

                return root;
            }

        private:
            Layer makeLayer (const std::vector<PlacedSample>& onLayer)
            {
                auto takes = groupBy (accepted (onLayer, Diagnostic::Kind::takeNamingClash, differInTakeNaming),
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
                const auto samples = accepted (onTake, Diagnostic::Kind::sideNamingClash, differInSideNaming);
                Take halves;

                for (auto& sample : samples)
                {
                    const auto earlier =
                        std::find_if (halves.begin(),
                                      halves.end(),
                                      [&sample] (const PlacedSample& half) { return half.side == sample.side; });

                    if (earlier != halves.end())
                        clash (sample, Diagnostic::Kind::samePlace, *earlier);
                    else
                        halves.push_back (sample);
                }

                if (halves.size() == 1 && halves.front().side != StereoSide::none)
                {
                    problem (halves.front(), Diagnostic::Kind::missingStereoHalf);
                    return {};
                }

                std::stable_sort (halves.begin(),
                                  halves.end(),
                                  [] (const PlacedSample& a, const PlacedSample& b)
                                  { return a.side == StereoSide::left && b.side != StereoSide::left; });
                return halves;
            }

            // The samples that join the first one, each other one being a problem.
            template <typename DifferInNaming>
            std::vector<PlacedSample>
                accepted (const std::vector<PlacedSample>& samples, Diagnostic::Kind kind, DifferInNaming differ)
            {
                std::vector<PlacedSample> joined;

                for (auto& sample : samples)
                {
                    if (! joined.empty() && differ (sample, samples.front()))
                        clash (sample, kind, samples.front());
                    else
                        joined.push_back (sample);
                }

                return joined;
            }

            Diagnostic& problem (const PlacedSample& sample, Diagnostic::Kind kind)
            {
                Diagnostic diagnostic;
                diagnostic.kind = kind;
                diagnostic.fileName = sample.fileName;
                diagnostic.place = placeOf (sample);
                problems.push_back (std::move (diagnostic));
                return problems.back();
            }

            void clash (const PlacedSample& sample, Diagnostic::Kind kind, const PlacedSample& other)
            {
                auto& diagnostic = problem (sample, kind);
                diagnostic.otherFile = other.fileName;
                diagnostic.otherPlace = placeOf (other);
            }

            std::vector<Diagnostic>& problems;
        };

    } // namespace

    void sortByFileName (std::vector<Diagnostic>& diagnostics)
    {
        std::stable_sort (diagnostics.begin(),
                          diagnostics.end(),
                          [] (const Diagnostic& a, const Diagnostic& b)
                          { return a.fileName.compare (b.fileName) < 0; });
    }

    namespace
    {
        // One half of one take as a line, on the keys and velocities its root and layer have.
        MapLine
            makeLine (const PlacedSample& half, int loNote, int hiNote, int loVel, int hiVel, int turn, int numTakes)
        {
            SampleEntry entry { half.fileName, half.rootNote, loNote, hiNote, loVel, hiVel };
            entry.tuningCents = half.tuningCents;
            entry.loop = half.loop;
            entry.loopCrossfade = half.loop.has_value() ? half.loopCrossfade : 0;
            entry.loopOff = half.loopOff && ! half.loop.has_value();
            entry.seqPosition = numTakes > 1 ? turn + 1 : 0;
            entry.seqLength = numTakes > 1 ? numTakes : 0;
            entry.pan = half.side == StereoSide::left ? -100 : half.side == StereoSide::right ? 100 : 0;

            MapLine line;
            line.entry = std::move (entry);
            line.place = placeOf (half);
            line.root = half.rootSource;
            line.tuning = half.tuningCents != 0 ? half.tuningSource : ValueSource::none;
            line.loop = half.loop.has_value() ? half.loopSource : ValueSource::none;
            line.listened = half.listened;
            line.heard = half.heard;
            return line;
        }

        // The lines of one root over its keys: the layers share out the velocities, softest first,
        // and each note cycles through its own takes, in a group of those with as many.
        // Each layer's loudness, the mean of its samples' in dB; nothing where any was not measured.
        std::optional<std::vector<double>> measureLayers (const Root& root)
        {
            std::vector<double> levels;

            for (auto& layer : root.layers)
            {
                double sum = 0;
                int count = 0;

                for (auto& take : layer.takes)
                    for (auto& half : take)
                    {
                        if (! half.loudnessDecibels.has_value())
                            return {};

                        sum += *half.loudnessDecibels;
                        ++count;
                    }

                if (count == 0)
                    return {};

                levels.push_back (sum / count);
            }

            return levels;
        }

        void addLines (const Root& root, int loNote, int hiNote, bool byLoudness, KeyLayout& map)
        {
            auto& lines = map.lines;
            const auto numLayers = (int) root.layers.size();
            std::vector<std::pair<int, int>> velocities;

            if (const auto levels = byLoudness && numLayers > 1 ? measureLayers (root) : std::nullopt)
                velocities = placeVelocitiesByLoudness (*levels);
            else if (byLoudness && numLayers > 1)
                for (auto& layer : root.layers)
                    for (auto& take : layer.takes)
                        for (auto& half : take)
                            if (! half.loudnessDecibels.has_value())
                                map.loudnessWanted.push_back (half.fileName);

            for (int j = 0; j < numLayers; ++j)
            {
                const auto& takes = root.layers[(size_t) j].takes;
                const auto numTakes = (int) takes.size();
                const auto loVel = velocities.empty() ? j * 127 / numLayers + 1 : velocities[(size_t) j].first;
                const auto hiVel = velocities.empty() ? (j + 1) * 127 / numLayers : velocities[(size_t) j].second;

                for (int turn = 0; turn < numTakes; ++turn)
                    for (auto& half : takes[(size_t) turn])
                        lines.push_back (makeLine (half, loNote, hiNote, loVel, hiVel, turn, numTakes));
            }
        }
    } // namespace

    KeyLayout layOutSamples (std::vector<PlacedSample> samples, bool spread, bool velocitiesByLoudness)
    {
        // By root, and within a root in name order, as the samples arrive.
        std::stable_sort (samples.begin(),
                          samples.end(),
                          [] (const PlacedSample& a, const PlacedSample& b) { return a.rootNote < b.rootNote; });

        KeyLayout map;
        Layout layout (map.problems);
        std::vector<Root> roots;

        for (size_t start = 0, end = 0; start < samples.size(); start = end)
        {
            while (end < samples.size() && samples[end].rootNote == samples[start].rootNote)
                ++end;

            roots.push_back (
                layout.makeRoot ({ samples.begin() + (std::ptrdiff_t) start, samples.begin() + (std::ptrdiff_t) end }));
        }

        // Between two neighbouring roots each key goes to the nearer one, a key in the middle to
        // the lower.
        for (size_t r = 0; r < roots.size(); ++r)
        {
            const auto rootNote = roots[r].note;
            const auto loNote = ! spread ? rootNote : r == 0 ? 0 : (roots[r - 1].note + rootNote) / 2 + 1;
            const auto hiNote = ! spread ? rootNote : r + 1 == roots.size() ? 127 : (rootNote + roots[r + 1].note) / 2;
            addLines (roots[r], loNote, hiNote, velocitiesByLoudness, map);
        }

        sortByFileName (map.problems);
        return map;
    }

} // namespace sorvane
