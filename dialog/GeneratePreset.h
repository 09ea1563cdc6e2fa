// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FolderJob.h"

namespace sorvane
{
    /** Makes the preset for a folder, tells the user how it went and, unless there was nothing to do,
    opens the folder once the message has been closed.
*/
    void generatePreset (juce::File folder, int startNote, juce::String templateText);
} // namespace sorvane
