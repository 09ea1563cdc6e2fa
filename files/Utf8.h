// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one UTF-8 decoder of the program and its tests. The framework's strings can only be made
// from valid UTF-8: it reads other bytes wrongly, and past the end of its buffer for some. So
// every name that comes from the system is checked here before it becomes text.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane
{
    /** Decodes the code point at p, advancing p past it; false, with p past the lead byte, if the
    bytes there are not UTF-8 in its shortest form, are a surrogate or lie beyond U+10FFFF.
    p must be before end.
*/
    bool decodeUtf8 (const unsigned char*& p, const unsigned char* end, uint32_t& codePoint) noexcept;

    /** True if the bytes are valid UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF. */
    bool isValidUtf8 (const char* bytes, size_t numBytes) noexcept;

    /** The bytes as a message can show them: valid characters other than a zero as they are, and
    every other byte as \xNN, so that the result is always valid UTF-8.
*/
    std::string showWithInvalidBytesEscaped (std::string_view bytes);

    /** The same as framework text, for a message. */
    juce::String showAsText (std::string_view bytes);
} // namespace sorvane
