#include "SystemError.h"

#include <iterator>
#include <system_error>

#if JUCE_WINDOWS
#include <windows.h>
#endif

juce::String describeErrno (int errorCode)
{
    return std::generic_category().message (errorCode);
}

#if JUCE_WINDOWS
juce::String describeWindowsError (unsigned long errorCode)
{
    wchar_t text[512] = {};

    // FORMAT_MESSAGE_MAX_WIDTH_MASK turns the line breaks inside a message into spaces.
    const auto length = FormatMessageW (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                        nullptr,
                                        (DWORD) errorCode,
                                        MAKELANGID (LANG_NEUTRAL, SUBLANG_DEFAULT),
                                        text,
                                        (DWORD) std::size (text),
                                        nullptr);

    const auto message = juce::String (text, (size_t) length).replaceCharacters ("\r\n", "  ").trim().trimCharactersAtEnd (".").trim();
    return message.isNotEmpty() ? message : "error " + juce::String ((juce::uint64) errorCode);
}
#endif
