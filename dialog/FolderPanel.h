#pragma once

#include "FolderPanelAnswer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>

#if JUCE_LINUX || JUCE_BSD

/** The desktop's folder panels, separate programs that print the chosen folder.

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
juce::StringArray makeFolderPanelCommand (FolderPanel panel, const juce::String& title, const juce::File& startFolder, juce::uint64 parentWindow);

/** Runs a panel's command and waits for it, keeping the framework's events going while input to
    every window of the program is blocked, as for any modal box. Returns the chosen folder, or
    nothing when the user cancelled, the panel failed or the program is quitting.
*/
std::optional<juce::File> runFolderPanel (const juce::StringArray& command);

#endif
