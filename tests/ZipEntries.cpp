// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZipEntries.h"

#include "TestHelpers.h"

namespace
{
    juce::uint32 little (const std::string& bytes, size_t at, int numBytes)
    {
        juce::uint32 value = 0;

        for (int i = numBytes - 1; i >= 0; --i)
            value = (value << 8) | (juce::uint8) bytes[at + (size_t) i];

        return value;
    }

    // The CRC-32 a zip gives each entry, bit by bit.
    juce::uint32 crc32 (const std::string& bytes)
    {
        juce::uint32 crc = 0xffffffff;

        for (auto c : bytes)
        {
            crc ^= (juce::uint8) c;

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }

        return ~crc;
    }
} // namespace

std::vector<std::pair<std::string, std::string>> readZipEntries (const juce::File& zip)
{
    const auto bytes = readBytes (zip);
    std::vector<std::pair<std::string, std::string>> entries;
    size_t at = 0;

    const auto problem = [&entries] (const std::string& why)
    {
        entries.push_back ({ "<problem>", why });
        return entries;
    };

    while (at + 30 <= bytes.size() && little (bytes, at, 4) == 0x04034b50)
    {
        const auto size = little (bytes, at + 18, 4);
        const auto nameLength = little (bytes, at + 26, 2), extraLength = little (bytes, at + 28, 2);

        if (at + 30 + nameLength + extraLength + size > bytes.size())
            return problem ("an entry runs past the end");

        auto name = bytes.substr (at + 30, nameLength);
        auto content = bytes.substr (at + 30 + nameLength + extraLength, size);

        // Version 1.0, UTF-8 names, stored, at noon on 1 January 1980.
        if (little (bytes, at + 4, 2) != 10 || little (bytes, at + 6, 2) != 0x800 || little (bytes, at + 8, 2) != 0
            || little (bytes, at + 10, 2) != 0x6000 || little (bytes, at + 12, 2) != 0x21)
            return problem (name + ": its header is not a stored entry's at the fixed time");

        if (little (bytes, at + 22, 4) != size || little (bytes, at + 14, 4) != crc32 (content))
            return problem (name + ": its sizes or CRC are not its bytes'");

        entries.push_back ({ std::move (name), std::move (content) });
        at += 30 + nameLength + extraLength + size;
    }

    if (at + 4 > bytes.size() || little (bytes, at, 4) != 0x02014b50)
        return problem ("no central directory after the entries");

    return entries;
}
