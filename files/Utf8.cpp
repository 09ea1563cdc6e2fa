// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8.h"

namespace sorvane
{
    bool decodeUtf8 (const unsigned char*& p, const unsigned char* end, uint32_t& codePoint) noexcept
    {
        const auto lead = *p++;
        int numTrailing = 0;
        unsigned char lowest = 0x80, highest = 0xbf; // allowed range of the first trailing byte

        if (lead < 0x80)
        {
            codePoint = lead;
        }
        else if (lead >= 0xc2 && lead <= 0xdf)
        {
            codePoint = lead & 0x1fu;
            numTrailing = 1;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            codePoint = lead & 0x0fu;
            numTrailing = 2;
            lowest = lead == 0xe0 ? 0xa0 : 0x80;
            highest = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            codePoint = lead & 0x07u;
            numTrailing = 3;
            lowest = lead == 0xf0 ? 0x90 : 0x80;
            highest = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
        {
            return false;
        }

        // The trailing bytes are only looked at, not taken, until all of them are known to be right,
        // so that a caller showing the bytes goes on from the byte after a bad lead.
        const auto* q = p;

        for (int i = 0; i < numTrailing; ++i)
        {
            if (q == end || *q < (i == 0 ? lowest : 0x80) || *q > (i == 0 ? highest : 0xbf))
                return false;

            codePoint = (codePoint << 6) | (*q++ & 0x3fu);
        }

        p = q;
        return true;
    }

    bool isValidUtf8 (const char* bytes, size_t numBytes) noexcept
    {
        const auto* p = reinterpret_cast<const unsigned char*> (bytes);
        const auto* end = p + numBytes;
        uint32_t c = 0;

        while (p < end)
            if (! decodeUtf8 (p, end, c))
                return false;

        return true;
    }

    std::string showWithInvalidBytesEscaped (std::string_view bytes)
    {
        static constexpr char hex[] = "0123456789ABCDEF";
        std::string shown;
        shown.reserve (bytes.size());
        const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
        const auto* end = p + bytes.size();

        while (p < end)
        {
            const auto* start = p;
            uint32_t c = 0;

            if (decodeUtf8 (p, end, c) && c != 0)
            {
                shown.append (reinterpret_cast<const char*> (start), (size_t) (p - start));
            }
            else
            {
                shown += { '\\', 'x', hex[*start >> 4], hex[*start & 15] };
                p = start + 1;
            }
        }

        return shown;
    }

    juce::String showAsText (std::string_view bytes)
    {
        const auto shown = showWithInvalidBytesEscaped (bytes);
        return juce::String::fromUTF8 (shown.data(), (int) shown.size());
    }
} // namespace sorvane
