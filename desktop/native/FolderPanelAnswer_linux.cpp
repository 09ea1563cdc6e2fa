// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: reads the answer that zenity or kdialog prints, exactly, for FolderPanel_linux.cpp. The
// framework reads the same programs' answer as text and trims it (FileChooser::Native::finish,
// juce_linux_FileChooser.cpp), and its File would fold ".." parts and take "~" for a home
// folder. On a framework upgrade, check whether the chooser still trims.
#include "desktop/FolderPanelAnswer.h"

#include "files/Utf8.h"

namespace sorvane
{
    std::optional<juce::File> folderFromPanelAnswer (const std::string& output)
    {
        auto path = output;

        if (! path.empty() && path.back() == '\n')
            path.pop_back();

        // The bytes are checked before they become text: the framework reads a zero byte or bytes
        // that are not UTF-8 as another name (or past the end of its buffer). A leading "~" would be
        // taken for a home folder, and ".." parts folded by the text of the path.
        if (path.empty() || path[0] != '/' || path.find ('\0') != std::string::npos
            || ! isValidUtf8 (path.data(), path.size()))
            return std::nullopt;

        juce::StringArray parts;
        parts.addTokens (juce::String::fromUTF8 (path.data(), (int) path.size()), "/", {});
        parts.removeEmptyStrings (false);
        parts.removeString (".");

        if (parts.contains (".."))
            return std::nullopt;

        return juce::File ("/" + parts.joinIntoString ("/"));
    }
} // namespace sorvane
