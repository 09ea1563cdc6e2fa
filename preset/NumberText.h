// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A number read from outside text (a preset's, an instrument's), of any length: the framework's
// own readers overflow on a long run of digits.
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace sorvane
{
    /** The decimal number the whole text (trimmed) writes, or nothing where it writes none, is
        longer than 64 bytes or is not finite.
    */
    inline std::optional<double> readNumberText (const juce::String& text)
    {
        const auto bytes = text.trim().toStdString();

        if (bytes.empty() || bytes.size() > 64)
            return {};

        char* end = nullptr;
        const auto value = std::strtod (bytes.c_str(), &end);

        if (end != bytes.c_str() + bytes.size() || ! std::isfinite (value))
            return {};

        return value;
    }
} // namespace sorvane
