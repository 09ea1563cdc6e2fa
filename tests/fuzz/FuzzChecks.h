// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fuzz targets share: how a broken property is reported, and the UTF-8 decoding of
// the bytes they are given.
#include "files/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

/** Ends the run as a crash, so that libFuzzer keeps the input as the reproducer. */
[[noreturn]] inline void failProperty (const char* what, const std::string& detail = {})
{
    std::fprintf (stderr, "\nBROKEN PROPERTY: %s\n%s%s", what, detail.c_str(), detail.empty() ? "" : "\n");
    std::abort();
}

#define FUZZ_CHECK(condition, detail)            \
    do                                           \
    {                                            \
        if (! (condition))                       \
            failProperty (#condition, (detail)); \
    } while (false)

/** The bytes escaped for a message: printable ASCII as it is, everything else as \xNN. */
inline std::string showBytes (const std::string& bytes)
{
    std::string shown = "\"";

    for (const auto c : bytes)
    {
        const auto byte = (unsigned char) c;

        if (byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '"')
        {
            shown += c;
        }
        else
        {
            char escape[5];
            std::snprintf (escape, sizeof (escape), "\\x%02x", byte);
            shown += escape;
        }
    }

    return shown + "\"";
}

/** The code points of UTF-8 bytes, through the program's one decoder; false for bytes that are
    not UTF-8. The properties that rest on it are held against a second reader as well: libxml2
    parses every document the targets build.
*/
inline bool decodeStrictUtf8 (const std::string& bytes, std::vector<uint32_t>* codePoints = nullptr)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    const auto* end = p + bytes.size();

    while (p < end)
    {
        uint32_t c = 0;

        if (! sorvane::decodeUtf8 (p, end, c))
            return false;

        if (codePoints != nullptr)
            codePoints->push_back (c);
    }

    return true;
}

/** Splits the bytes at every one of the separators (empty pieces included). */
inline std::vector<std::string> splitBytes (const uint8_t* data, size_t size, const std::string& separators)
{
    std::vector<std::string> pieces (1);

    for (size_t i = 0; i < size; ++i)
    {
        if (separators.find ((char) data[i]) != std::string::npos)
            pieces.emplace_back();
        else
            pieces.back() += (char) data[i];
    }

    return pieces;
}
