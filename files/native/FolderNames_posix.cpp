// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX (Linux): a folder's names with opendir() and readdir(), a path's kind with lstat() and
// folders made with mkdir(), each failure told from the end of the folder or a name that is not
// there.
#include "files/FolderNames.h"

#include "files/SystemError.h"
#include "files/Utf8.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace sorvane
{
    FolderNames readFolderNames (const juce::File& folder)
    {
        FolderNames result;
        auto* dir = opendir (folder.getFullPathName().toRawUTF8());

        if (dir == nullptr)
            return (result.readError = describeErrno (errno), result);

        for (;;)
        {
            // readdir() gives no entry both at the end and on a failure, told apart by errno.
            errno = 0;
            const auto* entry = readdir (dir);

            if (entry == nullptr)
            {
                if (errno != 0)
                    result.readError = describeErrno (errno);

                break;
            }

            const auto length = std::strlen (entry->d_name);

            if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0
                && isValidUtf8 (entry->d_name, length))
                result.names.add (juce::String::fromUTF8 (entry->d_name, (int) length));
        }

        closedir (dir);
        return result;
    }

    FileKindLookUp lookUpFileKind (const juce::File& file)
    {
        struct stat info;

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return { FileKind::none, errno == ENOENT || errno == ENOTDIR ? juce::String() : describeErrno (errno) };

        if (S_ISLNK (info.st_mode))
            return { FileKind::link, {} };

        return { S_ISDIR (info.st_mode) ? FileKind::folder : FileKind::file, {} };
    }

    juce::Result makeFolders (const juce::File& folder)
    {
        const auto lookUp = lookUpFileKind (folder);

        // A link to a folder, as a folder above may be, is followed.
        if (lookUp.kind == FileKind::folder || (lookUp.kind == FileKind::link && folder.isDirectory()))
            return juce::Result::ok();

        if (lookUp.failureReason.isNotEmpty())
            return juce::Result::fail (lookUp.failureReason);

        if (const auto parent = folder.getParentDirectory(); parent != folder)
            if (const auto made = makeFolders (parent); made.failed())
                return made;

        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0)
            return juce::Result::ok();

        // Made meanwhile by another, which is as good.
        const auto error = errno;
        return error == EEXIST && folder.isDirectory() ? juce::Result::ok()
                                                       : juce::Result::fail (describeErrno (error));
    }
} // namespace sorvane
