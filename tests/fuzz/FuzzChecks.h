#pragma once

// What the fuzz targets share: how a broken property is reported, and a UTF-8 check of their own
// to hold the program's against.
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

/** Decodes UTF-8 as the standard defines it (shortest form only, no surrogates, nothing above
    U+10FFFF); false for anything else. Decodes by length and then rejects what re-encoding would
    not give back, unlike the program's table of allowed byte ranges.
*/
inline bool decodeStrictUtf8 (const std::string& bytes, std::vector<uint32_t>* codePoints = nullptr)
{
    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = (unsigned char) bytes[i];
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
                                            : (lead >> 4) == 0xe   ? 3
                                            : (lead >> 3) == 0x1e  ? 4
                                                                   : 0;

        if (length == 0 || i + length > bytes.size())
            return false;

        uint32_t c = length == 1 ? lead : (uint32_t) (lead & (0x7f >> length));

        for (size_t k = 1; k < length; ++k)
        {
            const auto next = (unsigned char) bytes[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            c = (c << 6) | (next & 0x3fu);
        }

        const uint32_t shortest = length == 1 ? 0 : length == 2 ? 0x80
                                                : length == 3   ? 0x800
                                                                : 0x10000;

        if (c < shortest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;

        if (codePoints != nullptr)
            codePoints->push_back (c);

        i += length;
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
