// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One line of a planned preset, with where each of its values came from, for a front end that
// shows the plan.
#include "Diagnostic.h"
#include "SamplePlace.h"

#include "analysis/SamplePitch.h"
#include "preset/PresetDocument.h"

#include <optional>
#include <vector>

namespace sorvane
{
    struct MapLine
    {
        SampleEntry entry; ///< as the document has it
        SamplePlace place; ///< the root, and the layer, take and side the name gives
        ValueSource root = ValueSource::none;
        ValueSource tuning = ValueSource::none; ///< none where the line has no tuning
        ValueSource loop = ValueSource::none; ///< none where the line has no loop
        ValueSource start = ValueSource::none; ///< none where the line plays from the first frame
        bool listened = false; ///< true where its audio was heard
        std::optional<SamplePitch> heard {}; ///< what it sounds, where heard and clear
        int sampleRate = 0; ///< its file's frames a second, for its loop in seconds; 0 where not known
    };

    /** The entries of the lines, in their order, as the document takes them. */
    inline std::vector<SampleEntry> getEntries (const std::vector<MapLine>& lines)
    {
        std::vector<SampleEntry> entries;
        entries.reserve (lines.size());

        for (auto& line : lines)
            entries.push_back (line.entry);

        return entries;
    }

    /** Lines that carry no more than their entries, each root from the same source: the window's order. */
    inline std::vector<MapLine> makeLines (const std::vector<SampleEntry>& entries, ValueSource root)
    {
        std::vector<MapLine> lines;
        lines.reserve (entries.size());

        for (auto& entry : entries)
        {
            MapLine line;
            line.entry = entry;
            line.place.note = entry.rootNote;
            line.root = root;
            lines.push_back (std::move (line));
        }

        return lines;
    }
} // namespace sorvane
