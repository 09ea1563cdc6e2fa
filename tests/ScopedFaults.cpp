#include "ScopedFaults.h"

#if JUCE_LINUX

#include <cstdlib>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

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

bool runAsUnprivilegedUser (const std::function<bool()>& function)
{
    if (::geteuid() != 0)
        return function();

    const auto pid = ::fork();

    if (pid == 0)
    {
        const bool dropped = ::setgid (65534) == 0 && ::setuid (65534) == 0;
        ::_exit (dropped && function() ? 0 : 1);
    }

    int status = 0;
    ::waitpid (pid, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

#endif
