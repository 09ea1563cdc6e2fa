#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <string>
#include <vector>

/** True for a name ending in .wav, .aif or .aiff in any letter case. */
bool hasSampleExtension (const char* name, size_t numBytes) noexcept;

/** True if the bytes are valid UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF.
    The framework's strings can only be made from such bytes: it reads others wrongly, and past
    the end of its buffer for some.
*/
bool isValidUtf8 (const char* bytes, size_t numBytes) noexcept;

/** True if the bytes are valid UTF-8 holding only characters that XML 1.0 can carry. */
bool isXmlCompatibleName (const char* utf8, size_t numBytes) noexcept;

/** True for a name the listing takes, whatever kind of entry it turns out to be: a sample's
    extension and a name an XML document can carry (hasSampleExtension and isXmlCompatibleName).
*/
bool isListedSampleName (const char* name, size_t numBytes) noexcept;

/** The first maxFiles of these names in code-point order (all when there are fewer), as full
    paths inside folder. The names are UTF-8, as the listing keeps them.
*/
juce::StringArray toSortedSamplePaths (const juce::File& folder, std::vector<std::string> names, int maxFiles);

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
