#pragma once

#include <juce_core/juce_core.h>

#include <limits>

/** True for a name ending in .wav, .aif or .aiff in any letter case. */
bool hasSampleExtension (const char* name, size_t numBytes) noexcept;

/** True if the bytes are valid UTF-8 holding only characters that XML 1.0 can carry. */
bool isXmlCompatibleName (const char* utf8, size_t numBytes) noexcept;

/** Lists the WAV and AIFF files directly inside a folder (hidden ones included, sub-folders and
    their contents not) whose names an XML document can carry, as full paths sorted by code point;
    only the first maxFiles of that order when there are more. A missing or unreadable folder
    gives an empty list, and the system's reason in readError when one is given.
*/
juce::StringArray findSampleFiles (const juce::File& folder,
                                   int maxFiles = std::numeric_limits<int>::max(),
                                   juce::String* readError = nullptr);
