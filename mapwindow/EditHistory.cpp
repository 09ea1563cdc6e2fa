// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditHistory.h"

#include "MapEdits.h"

namespace sorvane
{
    bool EditHistory::record (const MapOptions& before, const MapOptions& after, const juce::String& name)
    {
        if (haveSameOptions (before, after))
            return false;

        done.push_back ({ before, after, name });
        undone.clear();
        return true;
    }

    std::optional<MapOptions> EditHistory::undo()
    {
        if (done.empty())
            return std::nullopt;

        undone.push_back (std::move (done.back()));
        done.pop_back();
        return undone.back().before;
    }

    std::optional<MapOptions> EditHistory::redo()
    {
        if (undone.empty())
            return std::nullopt;

        done.push_back (std::move (undone.back()));
        undone.pop_back();
        return done.back().after;
    }
} // namespace sorvane
