// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Sorvane Map shows of an instrument imported from another format, without a window: each
// group's sample lines as the map's lines, drawn as a folder's are, and what the import did not
// carry over, or what keeps it from being written, as the problems list's entries.
#include "MapModel.h"

#include "import/ImportJob.h"

namespace sorvane
{
    struct ImportView
    {
        std::vector<MapLine> lines; ///< every group's samples, in the preset's order
        MapModel model;
    };

    /** The view of one preset an import plans (or wrote), its notes named with options' middle C. */
    ImportView makeImportView (const ImportOutcome& outcome, const MapOptions& options);

    /** What the side list calls the preset: the source's name, or a SoundFont preset's own. */
    juce::String getImportName (const juce::File& source, const ImportOutcome& outcome, bool onePresetOfMany);

    /** Why an imported instrument's zones and options are not edited in the window, in a sentence. */
    extern const char* const importReadOnlyWords;
} // namespace sorvane
