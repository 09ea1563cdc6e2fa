// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a folder's long names with FindFirstFileExW and FindNextFileW, a path's kind from
// GetFileAttributesW as the framework reads it (a reparse point is a link, as isSymbolicLink has
// it) and folders made with CreateDirectoryW, each failure told from the end of the folder or a
// name that is not there.
#include "files/FolderNames.h"

#include "SystemError_windows.h"

#include <cwchar>

#include <windows.h>

namespace sorvane
{
    FolderNames readFolderNames (const juce::File& folder)
    {
        FolderNames result;
        const auto pattern = folder.getFullPathName().trimCharactersAtEnd ("\\") + "\\*";
        WIN32_FIND_DATAW entry;
        auto* search =
            FindFirstFileExW (pattern.toWideCharPointer(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);

        if (search == INVALID_HANDLE_VALUE)
            return (result.readError = describeWindowsError (GetLastError()), result);

        do
        {
            if (std::wcscmp (entry.cFileName, L".") != 0 && std::wcscmp (entry.cFileName, L"..") != 0)
                result.names.add (juce::String (entry.cFileName));
        } while (FindNextFileW (search, &entry));

        // The end of the folder and a failed read both end the loop.
        if (const auto error = GetLastError(); error != ERROR_NO_MORE_FILES)
            result.readError = describeWindowsError (error);

        FindClose (search);
        return result;
    }

    FileKindLookUp lookUpFileKind (const juce::File& file)
    {
        const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());

        if (attributes == INVALID_FILE_ATTRIBUTES)
        {
            const auto error = GetLastError();
            const auto isNotThere = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                    || error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH
                                    || error == ERROR_BAD_PATHNAME;
            return { FileKind::none, isNotThere ? juce::String() : describeWindowsError (error) };
        }

        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return { FileKind::link, {} };

        return { (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::folder : FileKind::file, {} };
    }

    juce::Result makeFolders (const juce::File& folder)
    {
        const auto lookUp = lookUpFileKind (folder);

        // A junction or a link to a folder, as a folder above may be, is followed.
        if (lookUp.kind == FileKind::folder || (lookUp.kind == FileKind::link && folder.isDirectory()))
            return juce::Result::ok();

        if (lookUp.failureReason.isNotEmpty())
            return juce::Result::fail (lookUp.failureReason);

        if (const auto parent = folder.getParentDirectory(); parent != folder)
            if (const auto made = makeFolders (parent); made.failed())
                return made;

        if (CreateDirectoryW (folder.getFullPathName().toWideCharPointer(), nullptr))
            return juce::Result::ok();

        // Made meanwhile by another, which is as good.
        const auto error = GetLastError();
        return error == ERROR_ALREADY_EXISTS && folder.isDirectory()
                   ? juce::Result::ok()
                   : juce::Result::fail (describeWindowsError (error));
    }
} // namespace sorvane
