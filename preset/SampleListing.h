#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <string>
#include <vector>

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

/** What one read of a folder found. */
struct FolderContents
{
    juce::StringArray samplePaths; ///< as findSampleFiles gives them
    std::vector<std::string> subFolderNames; ///< the folders inside, in code-point order, links left out; raw names, not always valid UTF-8
    juce::String readError; ///< the system's reason when the folder could not be read
};

/** Lists a folder's samples as findSampleFiles does and, when asked, its sub-folders too, from
    the same single read of the directory.
*/
FolderContents readFolderContents (const juce::File& folder,
                                   int maxFiles = std::numeric_limits<int>::max(),
                                   bool withSubFolders = false);
