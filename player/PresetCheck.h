// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a preset would not play as its maker meant, from the same reading the player plays: its
// refused values, sample paths that lead nowhere here (or only with another case, as Windows
// alone finds them), frames outside their samples, round robins without a mode, controls bound
// to what is not there, and zones that play over each other with nothing to explain it.
#include "PresetReading.h"

namespace sorvane
{
    /** One line per finding, in the order of the preset's samples, then its controls. */
    juce::StringArray checkPreset (const PresetReading& reading);
} // namespace sorvane
