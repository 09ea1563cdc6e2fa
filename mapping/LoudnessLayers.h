// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Telling velocity layers from round-robin takes by how loud they are, and placing layers'
// velocities by their loudness: where names tell a note's samples apart only by numbers, the
// sound says which they are.
#include "KeyLayout.h"

#include <optional>
#include <utility>
#include <vector>

namespace sorvane
{
    /** How closely loudness must follow the names' numbers for a set to be layers: Kendall's tau
        between the two orders, 0.6 being four pairs in five in order.
    */
    constexpr double minLayerOrder = 0.6;

    /** The softest and the loudest of a set of layers lie at least this far apart: more than
        takes of one stroke vary, and less than the three layers of the softest-spread kit of the
        Hydrogen kits span (4.7 dB, see docs/benchmarks.md).
    */
    constexpr double minLayerRiseDecibels = 4.0;

    /** How a set of samples told apart by numbers alone is taken. */
    enum class LoudnessSet
    {
        takes, ///< round-robin takes of one stroke
        layersRising, ///< velocity layers, the lowest number the softest
        layersFalling ///< velocity layers, the lowest number the loudest, as kits numbered from the hardest down are
    };

    /** Velocity layers where the samples' loudness, in the order of their names' numbers, rises
        (or falls) step by step: it follows that order (minLayerOrder) and spans
        minLayerRiseDecibels at least. A set that rises and falls, or whose loudness lies within
        what takes of one stroke vary, is a set of round-robin takes. The layers keep their
        numbers' order, softest first: the loudest layers of a kit often differ by less than a
        dB, or change places, as hard strokes reach the same level.
    */
    LoudnessSet judgeLoudness (const std::vector<double>& decibelsInNameOrder);

    /** The velocities of layers placed by their loudness, softest first: each layer sounds at the
        velocity whose level the MIDI curve (40 log10 (velocity / 127) dB) gives it below the
        loudest, which sounds at 127, and a layer's velocities reach up to halfway to the next
        one's. Every layer keeps one velocity at least; the softest starts at 1, the loudest ends
        at 127. Pairs of the lowest and highest velocity.
    */
    std::vector<std::pair<int, int>> placeVelocitiesByLoudness (const std::vector<double>& decibelsSoftestFirst);

    /** The samples on one note that their names tell apart by numbers alone (or by nothing but
        their order), given in that order, each numbered as a take, as their loudness takes them
        (judgeLoudness): velocity layers are ranked softest first, with their numbers' tokens, and
        lose their takes; takes stay as they are. What was chosen, and each one's loudness, is said
        in a detail on the first of them, which byNameOrder says were told apart by no numbers, and
        velocitiesByLoudness that their velocities will be placed by it.
        Nothing is changed nor said where any of them was not measured.
    */
    std::optional<LoudnessSet> layerByLoudness (const std::vector<PlacedSample*>& inOrder,
                                                std::vector<Diagnostic>& notices,
                                                bool byNameOrder = false,
                                                bool velocitiesByLoudness = false);

    /** The same for numbers each of which is a stereo pair's two halves (or one, where the other is
        missing, left to the layout to refuse): each pair is judged by its halves' mean loudness,
        and both halves take its layer or keep its take.
    */
    std::optional<LoudnessSet> layerPairsByLoudness (const std::vector<std::vector<PlacedSample*>>& inOrder,
                                                     std::vector<Diagnostic>& notices,
                                                     bool byNameOrder = false,
                                                     bool velocitiesByLoudness = false);
} // namespace sorvane
