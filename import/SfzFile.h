// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An SFZ file read as the format defines it: its #define and #include lines, its comments, and
// its headers, each region holding the opcodes it inherits from <control>, <global>, <master>
// and <group> under its own, with no policy about what they mean.

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sorvane
{
    /** One region's opcodes, those it inherits with its own over them. */
    using SfzOpcodes = std::map<juce::String, juce::String>;

    struct SfzFile
    {
        std::vector<SfzOpcodes> regions;
        std::map<juce::String, int> headersLeftOut; ///< each header not read, and its opcodes' count
        juce::StringArray problems; ///< what could not be read: an include not found, a stray word

        /** Its #define and #include values made more text, or more regions, than an instrument
            holds (a define doubling another can grow without end): nothing of it is read.
        */
        juce::String tooLarge;
        size_t textBytes = 0; ///< the text read, with its includes and defines in their places
    };

    /** The most text an SFZ file's includes and defines may make, and the most regions. */
    constexpr size_t maxSfzTextBytes = 32 * 1024 * 1024, maxSfzRegions = 100000;

    /** The text an #include names, or nothing with error set to why not. */
    using SfzIncluder = std::function<std::optional<juce::String> (const juce::String& path, juce::String& error)>;

    /** An SFZ file's bytes as text: UTF-8 where they are, else (as older files are) Latin-1, so
        that the readers see valid text alone.
    */
    juce::String decodeSfzText (const void* bytes, size_t numBytes);

    /** Reads an SFZ file's text, includes (at most 16 deep, 1,000 in all) read through include,
        at most maxSfzTextBytes of text and maxSfzRegions regions in all.
    */
    SfzFile readSfzText (const juce::String& text, const SfzIncluder& include);
} // namespace sorvane
