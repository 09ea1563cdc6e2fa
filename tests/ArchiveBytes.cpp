// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArchiveBytes.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace
{
    std::string tarHeader (const std::string& name, size_t size, char type)
    {
        std::string header (512, '\0');
        header.replace (0, name.size(), name);
        header.replace (100, 7, "0000644");
        header.replace (108, 7, "0000000");
        header.replace (116, 7, "0000000");
        char octal[13];
        std::snprintf (octal, sizeof (octal), "%011o", (unsigned) size);
        header.replace (124, 11, octal);
        header.replace (136, 11, "00000000000");
        header[156] = type;
        header.replace (257, 6, std::string ("ustar\0", 6));
        header.replace (263, 2, "00");
        header.replace (148, 8, "        ");
        unsigned sum = 0;

        for (auto c : header)
            sum += (unsigned char) c;

        std::snprintf (octal, sizeof (octal), "%06o", sum);
        header.replace (148, 7, std::string (octal, 6) + '\0');
        return header;
    }

} // namespace

std::string tarGz (const std::vector<std::tuple<std::string, std::string, char>>& entries, size_t cutAt)
{
    std::string tar;

    for (auto& [name, content, type] : entries)
        tar +=
            tarHeader (name, content.size(), type) + content + std::string ((512 - content.size() % 512) % 512, '\0');

    tar += std::string (1024, '\0');
    tar = tar.substr (0, cutAt);
    juce::MemoryOutputStream bytes;

    {
        juce::GZIPCompressorOutputStream gzip (bytes, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (tar.data(), tar.size());
    }

    return { (const char*) bytes.getData(), bytes.getDataSize() };
}
