// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderPanelAnswer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>

namespace sorvane
{
    /** Where Browse's folder panel opens: on Linux the folder chosen last while it is still there,
    otherwise the home folder; on Windows no folder, so that the system's panel opens at its own
    default place.
*/
    juce::File getFolderPanelStart (const juce::File& lastChosenFolder);

    /** Runs, for Browse, the desktop's own folder panel where the framework's chooser would run one
    and trim its answer (zenity or kdialog on Linux), for the window that owner is on, and takes
    its answer exactly. False where there is no such panel (on Windows, or with neither
    installed), and the framework's chooser is to be used instead; otherwise true, with chosen
    set to the folder chosen, or to nothing when the panel was cancelled or failed or the program
    is quitting.
*/
    bool runDesktopFolderPanel (const juce::String& title,
                                const juce::File& startFolder,
                                const juce::Component& owner,
                                std::optional<juce::File>& chosen);

    /** Linux: the desktop's folder panels, separate programs that print the chosen folder
    (native/FolderPanel_linux.cpp).

    The framework runs the same programs for its native chooser, but trims their answer, so a
    folder whose name begins or ends with a space comes back as another folder (or none). Here
    the panel runs with its arguments as a list, without a shell, and its answer is taken exactly,
    less the one line feed that ends it.
*/
    enum class FolderPanel
    {
        none, ///< neither is installed: the framework's own chooser is used instead
        zenity,
        kdialog
    };

    /** The panel the framework would choose: kdialog in a KDE session or when zenity is missing,
    otherwise zenity.
*/
    FolderPanel pickFolderPanel (bool zenityInstalled, bool kdialogInstalled, bool kdeFullSession) noexcept;

    /** pickFolderPanel for this machine: the programs on PATH and KDE_FULL_SESSION. */
    FolderPanel findFolderPanel();

    /** The panel's command line: a title, the folder it opens at, and the window it belongs to
    (0 for none), for choosing one folder.
*/
    juce::StringArray makeFolderPanelCommand (FolderPanel panel,
                                              const juce::String& title,
                                              const juce::File& startFolder,
                                              juce::uint64 parentWindow);

    /** Runs a panel's command and waits for it, keeping the framework's events going while input to
    every window of the program is blocked, as for any modal box. Returns the chosen folder, or
    nothing when the user cancelled, the panel failed or the program is quitting.
*/
    std::optional<juce::File> runFolderPanel (const juce::StringArray& command);
} // namespace sorvane
