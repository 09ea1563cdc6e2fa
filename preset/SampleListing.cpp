#include "SampleListing.h"

#include "FirstNames.h"
#include "SampleNames.h"
#include "SystemError.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#elif JUCE_WINDOWS
#include <windows.h>
#endif

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC

// The directory is read here rather than through the framework's search because that search
// turns each name into a String before anything can look at it: a name that is not valid UTF-8
// comes back altered (and a long overlong sequence can overrun the String it is copied into), so
// it would be written as the name of a file that does not exist. Reading the raw names lets such
// files be left out before they become text.
static void listSampleNames (const juce::File& folder, FirstNames& names, FolderContents& contents, std::vector<std::string>* subFolders)
{
    auto* dir = opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
    {
        contents.readError = describeErrno (errno);
        return;
    }

    for (;;)
    {
        // readdir() gives nothing both at the end and when the read fails; only errno tells them
        // apart, so it is cleared before each call. A failing disk or a share that drops would
        // otherwise look like a smaller folder.
        errno = 0;
        auto* entry = readdir (dir);

        if (entry == nullptr)
        {
            if (errno != 0)
            {
                contents.readError = describeErrno (errno);
                contents.readToEnd = false;
            }

            break;
        }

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

static void listSampleNames (const juce::File& folder, FirstNames& names, FolderContents& contents, std::vector<std::string>* subFolders)
{
    if (! folder.isDirectory())
    {
        contents.readError = describeErrno (folder.exists() ? ENOTDIR : ENOENT);
        return;
    }

    const auto pattern = folder.getFullPathName() + "\\*";
    WIN32_FIND_DATAW entry;
    auto* search = FindFirstFileExW (pattern.toWideCharPointer(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);

    if (search == INVALID_HANDLE_VALUE)
    {
        contents.readError = describeWindowsError (GetLastError());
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

    // As with readdir(), the end of the folder and a failed read both end the loop.
    if (const auto error = GetLastError(); error != ERROR_NO_MORE_FILES)
    {
        contents.readError = describeWindowsError (error);
        contents.readToEnd = false;
    }

    FindClose (search);
}

#else

static void listSampleNames (const juce::File& folder, FirstNames& names, FolderContents& contents, std::vector<std::string>* subFolders)
{
    if (! folder.isDirectory())
    {
        contents.readError = describeErrno (folder.exists() ? ENOTDIR : ENOENT);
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
    listSampleNames (folder, firstNames, contents, withSubFolders ? &contents.subFolderNames : nullptr);
    std::sort (contents.subFolderNames.begin(), contents.subFolderNames.end());
    contents.samplePaths = toPathsInFolder (folder, firstNames.takeSorted());
    return contents;
}

juce::StringArray findSampleFiles (const juce::File& folder, int maxFiles, juce::String* readError)
{
    auto contents = readFolderContents (folder, maxFiles);

    if (readError != nullptr)
        *readError = contents.readError;

    return std::move (contents.samplePaths);
}
