#include "SampleListing.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <dirent.h>
#include <fcntl.h>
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

namespace
{
    // Keeps the first names in code-point order out of all those offered, so that a folder of a
    // hundred thousand samples costs little more than reading it. The names kept are copied into
    // one block; whenever it holds twice as many as are wanted, it is thinned to the first ones,
    // and the last of those is the mark a name must come before to be kept at all. Most names
    // are then only compared with the mark, and only one that comes before it is checked further.
    // Byte order of UTF-8 is code-point order.
    class FirstNames
    {
    public:
        explicit FirstNames (size_t maxNames)
            : limit (maxNames)
            , thinAt (maxNames < maxUnthinned ? 2 * maxNames + 64 : std::numeric_limits<size_t>::max())
        {
        }

        /** True if a name would be among those kept; anything costly about it is worth checking. */
        bool wouldKeep (std::string_view name) const
        {
            return limit > 0 && (! hasMark || name < viewOf (spans[limit - 1]));
        }

        /** Keeps a name for which wouldKeep() said true. */
        void keep (std::string_view name)
        {
            spans.push_back ({ text.size(), name.size() });
            text.append (name);

            if (spans.size() >= thinAt)
                thin();
        }

        /** The names kept, in order. */
        std::vector<std::string> takeSorted()
        {
            if (spans.size() > limit)
                thin();

            std::sort (spans.begin(), spans.end(), ByName { this });

            std::vector<std::string> names;
            names.reserve (spans.size());

            for (auto span : spans)
                names.emplace_back (viewOf (span));

            return names;
        }

    private:
        struct Span
        {
            size_t start, length;
        };

        std::string_view viewOf (Span span) const { return { text.data() + span.start, span.length }; }

        struct ByName
        {
            const FirstNames* names;
            bool operator() (Span a, Span b) const { return names->viewOf (a) < names->viewOf (b); }
        };

        // Keeps only the first names, the last of them (the mark) at the end, as nth_element leaves it.
        void thin()
        {
            const auto last = spans.begin() + (std::ptrdiff_t) (limit - 1);
            std::nth_element (spans.begin(), last, spans.end(), ByName { this });
            spans.resize (limit);

            std::string kept;
            kept.reserve (text.size());

            for (auto& span : spans)
            {
                const auto name = viewOf (span);
                span.start = kept.size();
                kept.append (name);
            }

            text.swap (kept);
            hasMark = true;
        }

        static constexpr size_t maxUnthinned = 1u << 20;

        size_t limit, thinAt;
        std::string text;
        std::vector<Span> spans;
        bool hasMark = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirstNames)
    };
} // namespace

bool isListedSampleName (const char* name, size_t numBytes) noexcept
{
    return hasSampleExtension (name, numBytes) && isXmlCompatibleName (name, numBytes);
}

// Every path shares the folder part, so ordering the names orders the paths.
static juce::StringArray toPaths (const juce::File& folder, const std::vector<std::string>& names)
{
    juce::StringArray paths;
    paths.ensureStorageAllocated ((int) names.size());
    const auto prefix = folder.getFullPathName() + juce::File::getSeparatorString();

    for (auto& name : names)
        paths.add (prefix + juce::String::fromUTF8 (name.data(), (int) name.size()));

    return paths;
}

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

// The directory is read here rather than through the framework's search because that search
// turns each name into a String before anything can look at it: a name that is not valid UTF-8
// comes back altered (and a long overlong sequence can overrun the String it is copied into), so
// it would be written as the name of a file that does not exist. Reading the raw names lets such
// files be left out before they become text.
static void listSampleNames (const juce::File& folder, FirstNames& names, juce::String& readError, std::vector<std::string>* subFolders)
{
    auto* dir = opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
    {
        readError = std::generic_category().message (errno);
        return;
    }

    while (auto* entry = readdir (dir))
    {
        const std::string_view name (entry->d_name);

        // Sub-folders without following links, so that a walk down the tree always ends.
        if (subFolders != nullptr && name != "." && name != "..")
        {
            bool isFolder = entry->d_type == DT_DIR;

            if (entry->d_type == DT_UNKNOWN)
            {
                struct stat info;
                isFolder = fstatat (dirfd (dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (info.st_mode);
            }

            if (isFolder)
            {
                subFolders->emplace_back (name);
                continue;
            }
        }

        if (! hasSampleExtension (name.data(), name.size()) || ! names.wouldKeep (name) || ! isXmlCompatibleName (name.data(), name.size()))
            continue;

        // Files only, following symbolic links; "." and ".." never match the patterns. The entry
        // tells a directory from a file, except for a link or where the file system does not say.
        bool isDirectory = entry->d_type == DT_DIR;

        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat info;
            isDirectory = fstatat (dirfd (dir), entry->d_name, &info, 0) == 0 && S_ISDIR (info.st_mode);
        }

        if (! isDirectory)
            names.keep (name);
    }

    closedir (dir);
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

static void listSampleNames (const juce::File& folder, FirstNames& names, juce::String& readError, std::vector<std::string>* subFolders)
{
    if (! folder.isDirectory())
    {
        readError = std::generic_category().message (folder.exists() ? ENOTDIR : ENOENT);
        return;
    }

    const auto pattern = folder.getFullPathName() + "\\*";
    WIN32_FIND_DATAW entry;
    auto* search = FindFirstFileExW (pattern.toWideCharPointer(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);

    if (search == INVALID_HANDLE_VALUE)
    {
        readError = std::generic_category().message (GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
        return;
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

        if (hasSampleExtension (name.data(), name.size()) && names.wouldKeep (name) && isXmlCompatibleName (name.data(), name.size()))
            names.keep (name);
    } while (FindNextFileW (search, &entry));

    FindClose (search);
}

#else

static void listSampleNames (const juce::File& folder, FirstNames& names, juce::String& readError, std::vector<std::string>* subFolders)
{
    if (! folder.isDirectory())
    {
        readError = std::generic_category().message (folder.exists() ? ENOTDIR : ENOENT);
        return;
    }

    if (subFolders != nullptr)
        for (auto& file : folder.findChildFiles (juce::File::findDirectories, false, "*"))
            if (! file.isSymbolicLink())
                subFolders->push_back (file.getFileName().toStdString());

    for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        const auto name = file.getFileName().toStdString();

        if (hasSampleExtension (name.data(), name.size()) && names.wouldKeep (name) && isXmlCompatibleName (name.data(), name.size()))
            names.keep (name);
    }
}

#endif

FolderContents readFolderContents (const juce::File& folder, int maxFiles, bool withSubFolders)
{
    FolderContents contents;
    FirstNames firstNames ((size_t) std::max (0, maxFiles));
    listSampleNames (folder, firstNames, contents.readError, withSubFolders ? &contents.subFolderNames : nullptr);
    std::sort (contents.subFolderNames.begin(), contents.subFolderNames.end());
    contents.samplePaths = toPaths (folder, firstNames.takeSorted());
    return contents;
}

juce::StringArray toSortedSamplePaths (const juce::File& folder, std::vector<std::string> names, int maxFiles)
{
    FirstNames firstNames ((size_t) std::max (0, maxFiles));

    for (auto& name : names)
        if (firstNames.wouldKeep (name))
            firstNames.keep (name);

    return toPaths (folder, firstNames.takeSorted());
}

juce::StringArray findSampleFiles (const juce::File& folder, int maxFiles, juce::String* readError)
{
    auto contents = readFolderContents (folder, maxFiles);

    if (readError != nullptr)
        *readError = contents.readError;

    return std::move (contents.samplePaths);
}
