// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopedFaults.h"

#if JUCE_LINUX

#include "RunningProcess.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    std::atomic<int> folderSyncError { 0 }, numFailedFolderSyncs { 0 };
    std::atomic<int> directoryReadError { 0 }, directoryReadsLeft { 0 };
    std::atomic<bool> directoryReadFailed { false };

    // True when this read is the one to fail.
    bool failsThisDirectoryRead()
    {
        if (directoryReadError == 0 || directoryReadFailed || directoryReadsLeft-- > 0)
            return false;

        directoryReadFailed = true;
        errno = directoryReadError;
        return true;
    }

    template <typename Function>
    Function nextDefinition (const char* name)
    {
        return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
    }
} // namespace

extern "C" struct dirent* readdir (DIR* dir)
{
    static auto* const next = nextDefinition<struct dirent* (*) (DIR*)> ("readdir");
    return failsThisDirectoryRead() ? nullptr : next (dir);
}

extern "C" struct dirent64* readdir64 (DIR* dir)
{
    static auto* const next = nextDefinition<struct dirent64* (*) (DIR*)> ("readdir64");
    return failsThisDirectoryRead() ? nullptr : next (dir);
}

// Every fsync() of the test program, the framework's and the writer's included, comes here
// instead of to the C library, and goes on to the system unless a folder's sync is to fail.
extern "C" int fsync (int fd)
{
    struct stat info;

    if (const auto error = folderSyncError.load(); error != 0 && ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode))
    {
        ++numFailedFolderSyncs;
        errno = error;
        return -1;
    }

    return (int) ::syscall (SYS_fsync, fd);
}

ScopedSmallVolume::ScopedSmallVolume (int kilobytes)
{
    const auto options = "size=" + std::to_string (kilobytes) + "k";
    mounted = ::mount ("tmpfs", folder.get().getFullPathName().toRawUTF8(), "tmpfs", 0, options.c_str()) == 0;
}

ScopedSmallVolume::~ScopedSmallVolume()
{
    if (mounted)
        ::umount (folder.get().getFullPathName().toRawUTF8());
}

void ScopedSmallVolume::fillUp() const
{
    const auto path = folder.get().getChildFile ("filler").getFullPathName().toStdString();
    const auto fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_APPEND, 0644);

    if (fd < 0)
        return;

    char block[512] = {};

    while (::write (fd, block, sizeof (block)) > 0)
    {
    }

    while (::write (fd, block, 1) > 0)
    {
    }

    ::close (fd);
}

ScopedFailingFolderSync::ScopedFailingFolderSync (int errorCode)
{
    numFailedFolderSyncs = 0;
    folderSyncError = errorCode;
}

ScopedFailingFolderSync::~ScopedFailingFolderSync() { folderSyncError = 0; }

int ScopedFailingFolderSync::getNumFailedSyncs() const noexcept { return numFailedFolderSyncs; }

ScopedFailingDirectoryRead::ScopedFailingDirectoryRead (int numEntries, int errorCode)
{
    directoryReadFailed = false;
    directoryReadsLeft = numEntries;
    directoryReadError = errorCode;
}

ScopedFailingDirectoryRead::~ScopedFailingDirectoryRead() { directoryReadError = 0; }

bool ScopedFailingDirectoryRead::hasFailed() const noexcept { return directoryReadFailed; }

bool runAsUnprivilegedUser (const std::function<bool()>& function)
{
    if (::geteuid() != 0)
        return function();

    return RunningProcess ([&function] { return function() ? 0 : 1; }, true).waitForExit() == 0;
}

#endif
