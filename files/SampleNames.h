// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which names the listing takes, looked at as the system's raw bytes before any becomes text.
#include <cstddef>

namespace sorvane
{
    /** True for a name ending in .wav, .aif or .aiff in any letter case. */
    bool hasSampleExtension (const char* name, size_t numBytes) noexcept;

    /** True if the bytes are valid UTF-8 holding only characters that XML 1.0 can carry. */
    bool isXmlCompatibleName (const char* utf8, size_t numBytes) noexcept;

    /** True for a name the listing takes, whatever kind of entry it turns out to be: a sample's
    extension and a name an XML document can carry (hasSampleExtension and isXmlCompatibleName).
*/
    bool isListedSampleName (const char* name, size_t numBytes) noexcept;
} // namespace sorvane
