// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
    /** What a drop onto the dialog chooses. */
    struct DroppedFolder
    {
        enum class Kind
        {
            none, ///< not a single folder: nothing changes
            folder, ///< this one folder
            ambiguous ///< one of several entries whose names differ only in trailing whitespace
        };

        Kind kind = Kind::none;
        juce::File folder;
    };

    /** Works out which folder a drop of these paths means; only a drop of exactly one folder chooses
    one.

    On X11 the framework trims every path it receives from a drag, so a folder named "pad "
    arrives as "pad". When a path does not end in whitespace, every entry next to it whose name is the same
    once trailing whitespace is removed could have been the one dropped: a single such entry is
    taken if it is a folder, and several are reported as ambiguous rather than guessed. A path
    ending in "/" also names that folder itself.
*/
    DroppedFolder resolveDroppedFolder (const juce::StringArray& paths);

    /** The folder that one absolute dropped path means, as the desktop hands it over (on X11 with
    the platform's mend of trimmed names; elsewhere the path itself).
*/
    DroppedFolder resolveDroppedPath (const juce::String& path);
} // namespace sorvane
