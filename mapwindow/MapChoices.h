// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What Sorvane Map keeps of a folder's choices in its choices file, beside its preset: read with
// the folder's listing, shown where the file is refused, and written with Create and when the
// window closes, never over a file it could not read.
#include "MapModel.h"

#include "engine/FolderChoices.h"
#include "engine/FolderReading.h"

#include <optional>
#include <utility>

namespace sorvane
{
    /** A folder's choices file as the window last read or wrote it. */
    struct KeptChoices
    {
        std::optional<ChoicesRefusal> refused; ///< the file there could not be read: it is left alone
        juce::String savedText; ///< what the file holds, as the window would write it; empty for none
        std::vector<Diagnostic> notices; ///< what the plan says of the file
        MapOptions openedWith; ///< the controls' options it was opened with, before the file's
    };

    /** The options a folder opens with: those the controls show, with its choices file's over
        them, so that a folder shaped before opens as it was shaped.
    */
    MapOptions openWithChoices (const juce::File& folder,
                                const MapOptions& fromControls,
                                const ChoicesReading& reading,
                                KeptChoices& kept);

    /** The choices a folder's file is to hold: none where the musician chose nothing for it (no
        sample's choice, no root's, and the folder's options as it was opened with), so that a
        folder only mapped gets no file and one whose choices were all undone loses it; and
        otherwise the options that differ from the defaults, the mode, and the choices of the
        samples listed.
    */
    FolderChoices getChoicesToKeep (const MapOptions& options, const FolderContents& contents, const KeptChoices& kept);

    /** Writes the folder's choices where they changed since they were read or written, unless the
        file there was refused; what went wrong, in words, or nothing.
    */
    juce::String saveChoices (const juce::File& folder,
                              const MapOptions& options,
                              const FolderContents& contents,
                              KeptChoices& kept);

    /** The plan of a snapshot with the options (planMappedFolder), what is said of the choices file
        first among its diagnostics, and its model, whose settlings take the loudness heard.
    */
    std::pair<FolderOutcome, MapModel> planWithChoices (const FolderReading::Snapshot& snapshot,
                                                        const MapOptions& options,
                                                        const std::vector<Diagnostic>& choicesNotices);
} // namespace sorvane
