// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The edits made to one folder's map, each the options before and after it, so that undo gives
// back exactly the options (and so the plan and the preset's bytes) the folder had before.
#include "mapping/MapOptions.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace sorvane
{
    class EditHistory
    {
    public:
        /** Records a change from before to after, named for the status line: nothing where they map
            alike. Whatever was undone before it can no longer be redone.
        */
        bool record (const MapOptions& before, const MapOptions& after, const juce::String& name);

        /** The options before the last edit, which becomes the next to redo; nothing if none. */
        std::optional<MapOptions> undo();

        /** The options after the last edit undone; nothing if none. */
        std::optional<MapOptions> redo();

        bool canUndo() const noexcept { return ! done.empty(); }
        bool canRedo() const noexcept { return ! undone.empty(); }

        /** The name of the edit undo or redo would take back or make again. */
        juce::String getUndoName() const { return done.empty() ? juce::String() : done.back().name; }
        juce::String getRedoName() const { return undone.empty() ? juce::String() : undone.back().name; }

    private:
        struct Edit
        {
            MapOptions before, after;
            juce::String name;
        };

        // A long session's edits are kept whole: each is a few small maps of choices.
        std::vector<Edit> done, undone;
    };
} // namespace sorvane
