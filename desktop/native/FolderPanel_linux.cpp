// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: runs zenity or kdialog for Browse and takes its answer exactly. The framework's native
// chooser (juce_linux_FileChooser.cpp) runs the same programs but trims their answer, so a folder
// whose name begins or ends with a space comes back as another one. The panel opens at the folder
// chosen last, or at the home folder. On a framework upgrade, check whether the chooser still
// trims (FileChooser::Native::finish).
#include "desktop/FolderPanel.h"

#if JUCE_LINUX || JUCE_BSD
#include "desktop/MessageBoxes.h"

#include "ProgramLookup_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace sorvane
{
    FolderPanel pickFolderPanel (bool zenityInstalled, bool kdialogInstalled, bool kdeFullSession) noexcept
    {
        if (kdialogInstalled && (kdeFullSession || ! zenityInstalled))
            return FolderPanel::kdialog;

        return zenityInstalled ? FolderPanel::zenity : FolderPanel::none;
    }

    FolderPanel findFolderPanel()
    {
        return pickFolderPanel (
            findProgramOnPath ("zenity").existsAsFile(),
            findProgramOnPath ("kdialog").existsAsFile(),
            juce::SystemStats::getEnvironmentVariable ("KDE_FULL_SESSION", {}).equalsIgnoreCase ("true"));
    }

    juce::StringArray makeFolderPanelCommand (FolderPanel panel,
                                              const juce::String& title,
                                              const juce::File& startFolder,
                                              juce::uint64 parentWindow)
    {
        juce::StringArray command;

        if (panel == FolderPanel::zenity)
        {
            command.addArray ({ "zenity", "--file-selection", "--directory", "--modal", "--title=" + title });

            if (parentWindow != 0)
                command.add ("--attach=" + juce::String (parentWindow));

            // Without the final slash zenity would open the folder's parent with the folder selected.
            command.add ("--filename=" + startFolder.getFullPathName() + "/");
        }
        else if (panel == FolderPanel::kdialog)
        {
            command.addArray ({ "kdialog", "--title=" + title });

            if (parentWindow != 0)
                command.addArray ({ "--attach", juce::String (parentWindow) });

            command.addArray ({ "--getexistingdirectory", startFolder.getFullPathName() });
        }

        return command;
    }

    namespace
    {
        /** Stands in for the panel in the framework's modal stack, so that no window of the program
        takes input while the panel is open; it is never on the screen itself.
    */
        class PanelInputBlocker final : public juce::Component
        {
        public:
            PanelInputBlocker() { enterModalState (false); }
            ~PanelInputBlocker() override { exitModalState (0); }

            // The panel is a window of another program: there is nothing here to bring to the front.
            void inputAttemptWhenModal() override {}

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelInputBlocker)
        };

        /** A file descriptor closed when it goes out of scope. */
        struct ScopedDescriptor
        {
            ~ScopedDescriptor() { reset(); }

            void reset()
            {
                if (fd >= 0)
                    ::close (fd);

                fd = -1;
            }

            int fd = -1;
        };

        /** Appends what can be read now from a descriptor that does not block. */
        void readAvailable (int fd, std::string& output)
        {
            char buffer[4096];

            for (;;)
            {
                const auto numRead = ::read (fd, buffer, sizeof (buffer));

                if (numRead > 0)
                    output.append (buffer, (size_t) numRead);
                else if (numRead == 0 || errno != EINTR)
                    return;
            }
        }
    } // namespace

    std::optional<juce::File> runFolderPanel (const juce::StringArray& command)
    {
        if (command.isEmpty())
            return std::nullopt;

        int pipeEnds[2] = { -1, -1 };

        if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
            return std::nullopt;

        ScopedDescriptor readEnd, writeEnd;
        readEnd.fd = pipeEnds[0];
        writeEnd.fd = pipeEnds[1];

        // The panel's answer comes on its standard output; what it says on standard error (GTK's
        // notes, for example) is not for the user's terminal.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, writeEnd.fd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        std::vector<std::string> arguments;

        for (auto& argument : command)
            arguments.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& argument : arguments)
            argv.push_back (argument.data());

        argv.push_back (nullptr);

        pid_t pid = 0;
        const auto spawnError = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        writeEnd.reset();

        if (spawnError != 0)
            return std::nullopt;

        ::fcntl (readEnd.fd, F_SETFL, ::fcntl (readEnd.fd, F_GETFL) | O_NONBLOCK);

        const PanelInputBlocker blocker;
        hideTooltips();

        std::string output;
        int status = 0;

        for (;;)
        {
            readAvailable (readEnd.fd, output);

            const auto waited = ::waitpid (pid, &status, WNOHANG);

            if (waited == pid)
                break;

            if (waited == -1 && errno != EINTR)
                return std::nullopt;

            if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
            {
                // The program is quitting: the panel goes with it.
                ::kill (pid, SIGTERM);
                ::waitpid (pid, &status, 0);
                return std::nullopt;
            }
        }

        readAvailable (readEnd.fd, output);

        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return std::nullopt;

        return folderFromPanelAnswer (output);
    }

    juce::File getFolderPanelStart (const juce::File& lastChosenFolder)
    {
        if (lastChosenFolder.isDirectory())
            return lastChosenFolder;

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    bool runDesktopFolderPanel (const juce::String& title,
                                const juce::File& startFolder,
                                const juce::Component& owner,
                                std::optional<juce::File>& chosen)
    {
        const auto panel = findFolderPanel();

        if (panel == FolderPanel::none)
            return false;

        const auto parentWindow = owner.getPeer() != nullptr
                                      ? (juce::uint64) (juce::pointer_sized_uint) owner.getPeer()->getNativeHandle()
                                      : 0;
        chosen = runFolderPanel (makeFolderPanelCommand (panel, title, startFolder, parentWindow));
        return true;
    }
} // namespace sorvane
#endif
