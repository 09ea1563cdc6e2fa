// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a folder in the desktop's file manager through xdg-open, started in a session of its own.
// The framework's File::startAsProcess runs it through a shell and does not wait for it, so it
// cannot tell that no opener is installed, and leaves the child behind. Check on a framework
// upgrade whether Process::openDocument (juce_linux_Files.cpp) still does that.
#include "desktop/native/ProgramLookup_linux.h"
#include "dialog/FolderOpener.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace sorvane
{
    juce::Result openFolderInFileManager (const juce::File& folder)
    {
        // The launcher below succeeds whether or not it finds the opener, so look for it first.
        if (! findProgramOnPath ("xdg-open").existsAsFile())
            return juce::Result::fail (
                describeFolderOpenFailure (folder, "xdg-open is not installed. It comes with the xdg-utils package."));

        // setsid --fork starts xdg-open in a new session and exits straight away, so waiting for it
        // here takes no time and the file manager is never our child.
        const std::string path = folder.getFullPathName().toStdString();
        char setsid[] = "setsid";
        char forkFlag[] = "--fork";
        char opener[] = "xdg-open";
        char* argv[] = { setsid, forkFlag, opener, const_cast<char*> (path.c_str()), nullptr };

        pid_t pid = 0;

        if (const auto error = posix_spawnp (&pid, setsid, nullptr, nullptr, argv, environ); error != 0)
            return juce::Result::fail (describeFolderOpenFailure (
                folder, "setsid could not be started (" + juce::String (std::strerror (error)) + ")."));

        int status = 0;

        while (waitpid (pid, &status, 0) == -1)
            if (errno != EINTR)
                return juce::Result::fail (
                    describeFolderOpenFailure (folder, juce::String (std::strerror (errno)) + "."));

        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return juce::Result::fail (describeFolderOpenFailure (folder, "xdg-open could not be started."));

        return juce::Result::ok();
    }
} // namespace sorvane
