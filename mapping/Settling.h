// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Settling a map's problems in one action: the choices that answer the problems of the samples
// on one note (a stereo pair, velocity layers by loudness, round-robin takes, or one left out),
// that map a folder whose names read as a kit as one, or that leave out every sample the mapping
// cannot place. Pure: each settling is worked out from the map and the readings alone.
#include "MapOptions.h"
#include "SampleMap.h"
#include "SampleReading.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

namespace sorvane
{
    /** One action that settles problems, and the choices it makes. */
    struct Settling
    {
        enum class Kind
        {
            stereoPair, ///< two samples on one note as its left and right halves, in name order
            velocityLayers, ///< the samples on one note as its velocity layers, the softest first
            roundRobin, ///< the samples on one note as its round-robin takes, in name order
            rootHeard, ///< a sample that no name or file places, on the note its audio sounds
            leaveOut, ///< one sample left out
            leaveOutAll, ///< every sample with the same kind of problem left out
            drumKit ///< the folder mapped as a drum kit
        };

        Kind kind = Kind::leaveOut;
        juce::StringArray files; ///< the samples it settles, in name order
        bool byLoudness = false; ///< velocity layers: ordered by measured loudness, not by name
        int note = 0; ///< the note heard, for rootHeard
        std::map<juce::String, SampleChoice> sampleChoices; ///< merged into each sample's own
        std::optional<MapMode> mode;
    };

    /** The samples that share the note the problem names (its file, the files it clashes with and
        the samples placed on that note), in name order; none for a problem of another kind.
    */
    juce::StringArray findSamplesOnNote (const Diagnostic& problem,
                                         const std::vector<MapLine>& lines,
                                         const std::vector<Diagnostic>& diagnostics);

    /** The settlings that answer a problem of the map, in the order a window offers them: for the
        samples on one note, a stereo pair (two samples only), velocity layers (by the loudness
        heard where every one of them was heard, else in name order; the velocities split evenly
        among them, as layers named in the files are), round-robin takes; for a sample that its
        name and file give no note but whose audio sounds a clear one, that note; then for any sample's
        problem, leaving it out, and leaving out every sample with the same kind of problem where
        there are more (no clear pitch; no note in the name or file; a file that cannot be read);
        and mapping the folder as a drum kit, where it sounds like one, or where most of its
        samples' names name the drums of a kit and the mode is not drums already.
    */
    std::vector<Settling> findSettlings (const Diagnostic& problem,
                                         const SampleMap& map,
                                         const std::vector<SampleReading>& readings,
                                         const MapOptions& options);

    /** findSettlings for each problem of one map, what they share worked out once. */
    class SettlingFinder
    {
    public:
        SettlingFinder (const std::vector<MapLine>& lines,
                        const std::vector<Diagnostic>& diagnostics,
                        const std::vector<SampleReading>& readings,
                        const MapOptions& options);

        std::vector<Settling> find (const Diagnostic& problem) const;

    private:
        const SampleReading* findReading (const juce::String& fileName) const;
        bool namesReadAsKit() const;

        const std::vector<MapLine>& lines;
        const std::vector<Diagnostic>& diagnostics;
        const std::vector<SampleReading>& readings;
        const MapOptions& options;
        std::map<juce::String, const SampleReading*> byName;
        mutable std::optional<bool> kitByNames;
    };

    /** Each value the other choice sets, set in this one. */
    void mergeChoice (SampleChoice& into, const SampleChoice& from);

    /** The options with the settling's choices merged in and its mode taken. */
    MapOptions applySettling (MapOptions options, const Settling& settling);
} // namespace sorvane
