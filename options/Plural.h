// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace sorvane
{
    /** A count and its noun, as both programs' messages give it: "1 preset", "2 presets". */
    inline juce::String plural (int count, const char* one, const char* many)
    {
        return juce::String (count) + " " + (count == 1 ? one : many);
    }
} // namespace sorvane
