// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Mapping a drum kit: every sample on a key of its own, the General MIDI percussion key its
// name's words give.
#include "SampleMap.h"

namespace sorvane
{
    /** True where most of the samples' names name a drum or percussion of a kit and none of them
        a note (a number alone, as takes are numbered, is no note), or one alone of eight or more:
        a folder the automatic mode maps as a kit, the file whose name has that note in
        noteNamedFile. Companion files and samples left out by choice do not count.
    */
    bool namesReadAsKit (const std::vector<SampleReading>& readings,
                         const MapOptions& options,
                         juce::String* noteNamedFile = nullptr);

    /** Puts each sample on the key its drum's words give (see readDrumName), a note or MIDI number
        its name gives kept: toms from the kit's lowest on 41, 43, 45, 47, 48 and 50, spread over
        them; a second kick, snare, crash or ride on 35, 40, 57 or 59; every drum whose words are
        not known (and any third one of a kind) on the first free key from 60 upwards, in name
        order, with a notice naming its words. Layers, takes and sides as the name gives them, a
        number that tells takes apart being a take; never spread, and no pitch check.

        A drum whose samples are told apart by numbers alone (one of them by none, as the first)
        is a set of velocity layers where their loudness follows their numbers, and of
        round-robin takes otherwise, with a detail saying which and each one's loudness where all
        were measured (see judgeLoudness); with options.layersByLoudness, layers' velocities are
        placed by it. A drum whose layers are named by loudness words or dynamic markings but for
        some samples has those between soft and hard (mf). With options.choke, the open hat (46)
        is silenced by the closed (42) and pedal (44) hats.
    */
    SampleMap mapDrumKit (const std::vector<SampleReading>& readings, const MapOptions& options);
} // namespace sorvane
