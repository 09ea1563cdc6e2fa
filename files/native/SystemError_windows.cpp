// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: see SystemError_windows.h.
#include "SystemError_windows.h"

#include <iterator>

#include <windows.h>

namespace sorvane
{
    // Cleans up the system's error text in one place: describeWindowsError looks up a code's
    // message and passes it through toOneLine, which callers holding such text can use directly.
    juce::String toOneLine (const juce::String& systemMessage)
    {
        // The first trim must come before the full stop is cut, since trailing spaces would hide
        // it: "Denied.\r\n" becomes "Denied.  ", "Denied.", then "Denied".
        return systemMessage.replaceCharacters ("\r\n", "  ").trim().trimCharactersAtEnd (".").trim();
    }

    juce::String describeWindowsError (unsigned long errorCode)
    {
        // A message too long for this buffer makes FormatMessageW return 0, as an unknown code
        // does, so both end as "error N".
        wchar_t text[512] = {};

        // FORMAT_MESSAGE_MAX_WIDTH_MASK turns the line breaks inside a message into spaces.
        const auto length =
            FormatMessageW (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                            nullptr,
                            (DWORD) errorCode,
                            MAKELANGID (LANG_NEUTRAL, SUBLANG_DEFAULT),
                            text,
                            (DWORD) std::size (text),
                            nullptr);

        const auto message = toOneLine (juce::String (text, (size_t) length));
        return message.isNotEmpty() ? message : "error " + juce::String ((juce::uint64) errorCode);
    }
} // namespace sorvane
