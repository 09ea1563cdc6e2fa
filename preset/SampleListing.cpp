#include "SampleListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>
#include <system_error>
#include <vector>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <dirent.h>
#include <sys/stat.h>
#elif JUCE_WINDOWS
#include <windows.h>
#endif

bool hasSampleExtension (const char* name, size_t numBytes) noexcept
{
    const auto endsWith = [name, numBytes] (const char* extension, size_t extensionLength)
    {
        if (numBytes < extensionLength)
            return false;

        for (size_t i = 0; i < extensionLength; ++i)
        {
            const auto c = name[numBytes - extensionLength + i];

            if ((c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c) != extension[i])
                return false;
        }

        return true;
    };

    return endsWith (".wav", 4) || endsWith (".aif", 4) || endsWith (".aiff", 5);
}

/** Decodes the code point at p, advancing p past it; false if the bytes there are not UTF-8 in
    its shortest form, a surrogate or beyond U+10FFFF.
*/
static bool decodeUtf8 (const unsigned char*& p, const unsigned char* end, uint32_t& c) noexcept
{
    const auto lead = *p++;
    int numTrailing = 0;
    unsigned char lowest = 0x80, highest = 0xbf; // allowed range of the first trailing byte

    if (lead < 0x80)
    {
        c = lead;
    }
    else if (lead >= 0xc2 && lead <= 0xdf)
    {
        c = lead & 0x1fu;
        numTrailing = 1;
    }
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        c = lead & 0x0fu;
        numTrailing = 2;
        lowest = lead == 0xe0 ? 0xa0 : 0x80;
        highest = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        c = lead & 0x07u;
        numTrailing = 3;
        lowest = lead == 0xf0 ? 0x90 : 0x80;
        highest = lead == 0xf4 ? 0x8f : 0xbf;
    }
    else
    {
        return false;
    }

    for (int i = 0; i < numTrailing; ++i)
    {
        if (p == end || *p < (i == 0 ? lowest : 0x80) || *p > (i == 0 ? highest : 0xbf))
            return false;

        c = (c << 6) | (*p++ & 0x3fu);
    }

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

bool isXmlCompatibleName (const char* utf8, size_t numBytes) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (utf8);
    const auto* end = p + numBytes;

    while (p < end)
    {
        uint32_t c = 0;

        if (! decodeUtf8 (p, end, c))
            return false;

        // The characters of XML 1.0 (surrogates cannot occur here, the decoding rejects them).
        const bool isXmlChar = c == 0x9 || c == 0xa || c == 0xd
                               || (c >= 0x20 && c <= 0xfffd)
                               || c >= 0x10000;

        if (! isXmlChar)
            return false;
    }

    return true;
}

bool isListedSampleName (const char* name, size_t numBytes) noexcept
{
    return hasSampleExtension (name, numBytes) && isXmlCompatibleName (name, numBytes);
}

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

// The directory is read here rather than through the framework's search because that search
// turns each name into a String before anything can look at it: a name that is not valid UTF-8
// comes back altered (and a long overlong sequence can overrun the String it is copied into), so
// it would be written as the name of a file that does not exist. Reading the raw names lets such
// files be left out before they become text.
static std::vector<std::string> listSampleNames (const juce::File& folder, juce::String& readError, std::vector<std::string>* subFolders)
{
    std::vector<std::string> names;
    const auto folderPath = folder.getFullPathName().toStdString();

    auto* dir = opendir (folderPath.c_str());

    if (dir == nullptr)
    {
        readError = std::generic_category().message (errno);
        return names;
    }

    while (auto* entry = readdir (dir))
    {
        const auto* name = entry->d_name;
        const auto length = std::strlen (name);

        // Sub-folders without following links, so that a walk down the tree always ends.
        if (subFolders != nullptr && std::strcmp (name, ".") != 0 && std::strcmp (name, "..") != 0)
        {
            bool isFolder = entry->d_type == DT_DIR;

            if (entry->d_type == DT_UNKNOWN)
            {
                struct stat info;
                isFolder = lstat ((folderPath + "/" + name).c_str(), &info) == 0 && S_ISDIR (info.st_mode);
            }

            if (isFolder)
            {
                subFolders->emplace_back (name, length);
                continue;
            }
        }

        if (! isListedSampleName (name, length))
            continue;

        // Files only, following symbolic links; "." and ".." never match the patterns.
        bool isDirectory = entry->d_type == DT_DIR;

        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat info;
            isDirectory = stat ((folderPath + "/" + name).c_str(), &info) == 0 && S_ISDIR (info.st_mode);
        }

        if (! isDirectory)
            names.emplace_back (name, length);
    }

    closedir (dir);
    return names;
}

#elif JUCE_WINDOWS

// Windows names are UTF-16, but the system does not check them: a name may hold a surrogate
// without its pair, which no text encoding can carry. Such a name is left out here, before it
// becomes text, as a name that is not UTF-8 is on Linux. Only the long names are looked at, so a
// short 8.3 alias such as X~1.WAV never makes x.wave match.
static bool isWellFormedUtf16 (const wchar_t* name) noexcept
{
    for (auto* p = name; *p != 0; ++p)
    {
        const auto c = (uint32_t) *p;

        if (c >= 0xd800 && c <= 0xdbff)
        {
            const auto next = (uint32_t) p[1];

            if (next < 0xdc00 || next > 0xdfff)
                return false;

            ++p;
        }
        else if (c >= 0xdc00 && c <= 0xdfff)
        {
            return false;
        }
    }

    return true;
}

static std::vector<std::string> listSampleNames (const juce::File& folder, juce::String& readError, std::vector<std::string>* subFolders)
{
    std::vector<std::string> names;

    if (! folder.isDirectory())
    {
        readError = std::generic_category().message (folder.exists() ? ENOTDIR : ENOENT);
        return names;
    }

    const auto pattern = folder.getFullPathName() + "\\*";
    WIN32_FIND_DATAW entry;
    auto* search = FindFirstFileExW (pattern.toWideCharPointer(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);

    if (search == INVALID_HANDLE_VALUE)
    {
        readError = std::generic_category().message (GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
        return names;
    }

    do
    {
        const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

        // Sub-folders that are not links or junctions, so that a walk down the tree always ends.
        if (isFolder && subFolders != nullptr && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0
            && isWellFormedUtf16 (entry.cFileName) && std::wcscmp (entry.cFileName, L".") != 0 && std::wcscmp (entry.cFileName, L"..") != 0)
            subFolders->push_back (juce::String (entry.cFileName).toStdString());

        // Files only, hidden and system ones included; a link to a folder is a folder here too.
        if (isFolder || ! isWellFormedUtf16 (entry.cFileName))
            continue;

        const auto name = juce::String (entry.cFileName).toStdString();

        if (isListedSampleName (name.data(), name.size()))
            names.push_back (name);
    } while (FindNextFileW (search, &entry));

    FindClose (search);
    return names;
}

#else

static std::vector<std::string> listSampleNames (const juce::File& folder, juce::String& readError, std::vector<std::string>* subFolders)
{
    std::vector<std::string> names;

    if (! folder.isDirectory())
    {
        readError = std::generic_category().message (folder.exists() ? ENOTDIR : ENOENT);
        return names;
    }

    if (subFolders != nullptr)
        for (auto& file : folder.findChildFiles (juce::File::findDirectories, false, "*"))
            if (! file.isSymbolicLink())
                subFolders->push_back (file.getFileName().toStdString());

    for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        const auto name = file.getFileName().toStdString();

        if (isListedSampleName (name.data(), name.size()))
            names.push_back (name);
    }

    return names;
}

#endif

juce::StringArray toSortedSamplePaths (const juce::File& folder, std::vector<std::string> names, int maxFiles)
{
    // Byte order of UTF-8 is code-point order, and every path shares the folder part, so ordering
    // the names orders the paths. Only the first few are ever needed, so only those are sorted.
    const auto numWanted = std::min (names.size(), (size_t) std::max (0, maxFiles));
    std::partial_sort (names.begin(), names.begin() + (std::ptrdiff_t) numWanted, names.end());

    juce::StringArray paths;
    paths.ensureStorageAllocated ((int) numWanted);
    const auto prefix = folder.getFullPathName() + juce::File::getSeparatorString();

    for (size_t i = 0; i < numWanted; ++i)
        paths.add (prefix + juce::String::fromUTF8 (names[i].data(), (int) names[i].size()));

    return paths;
}

FolderContents readFolderContents (const juce::File& folder, int maxFiles, bool withSubFolders)
{
    FolderContents contents;
    auto names = listSampleNames (folder, contents.readError, withSubFolders ? &contents.subFolderNames : nullptr);
    std::sort (contents.subFolderNames.begin(), contents.subFolderNames.end());
    contents.samplePaths = toSortedSamplePaths (folder, std::move (names), maxFiles);
    return contents;
}

juce::StringArray findSampleFiles (const juce::File& folder, int maxFiles, juce::String* readError)
{
    auto contents = readFolderContents (folder, maxFiles);

    if (readError != nullptr)
        *readError = contents.readError;

    return std::move (contents.samplePaths);
}
