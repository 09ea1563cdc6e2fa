#include "FolderOpener.h"

#if JUCE_LINUX || JUCE_BSD
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool openFolderInFileManager (const juce::File& folder)
{
    // setsid --fork starts xdg-open in a new session and exits straight away, so waiting for it
    // here takes no time and the file manager is never our child.
    const std::string path = folder.getFullPathName().toStdString();
    char setsid[] = "setsid";
    char forkFlag[] = "--fork";
    char opener[] = "xdg-open";
    char* argv[] = { setsid, forkFlag, opener, const_cast<char*> (path.c_str()), nullptr };

    pid_t pid = 0;

    if (posix_spawnp (&pid, setsid, nullptr, nullptr, argv, environ) != 0)
        return false;

    int status = 0;

    while (waitpid (pid, &status, 0) == -1)
        if (errno != EINTR)
            return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

#else

bool openFolderInFileManager (const juce::File& folder)
{
    return folder.startAsProcess();
}

#endif
