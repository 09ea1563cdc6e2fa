// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A folder's names, what a path names and the making of folders, as the system's own calls give them: a failure of the
// disk is told from nothing being there, which the framework's listing and its questions about a
// file (exists, isDirectory) cannot do, as they answer "no" to both.
#include <juce_core/juce_core.h>

namespace sorvane
{
    /** What one read of a folder found. */
    struct FolderNames
    {
        juce::StringArray names; ///< every name in it, files and folders, "." and ".." left out
        juce::String readError; ///< the system's reason when it could not be opened or read to its end
    };

    /** Reads every name in folder (hidden ones too; on Linux, names that are not UTF-8 left out). */
    FolderNames readFolderNames (const juce::File& folder);

    /** What a path names, the link itself where it is one. */
    enum class FileKind
    {
        none,
        file,
        folder,
        link
    };

    struct FileKindLookUp
    {
        FileKind kind = FileKind::none;
        juce::String failureReason; ///< the system's words, where it could not say
    };

    /** Looks what file names, without following a link. Nothing there is no failure; any other
        error of the system's look-up is, with its reason.
    */
    FileKindLookUp lookUpFileKind (const juce::File& file);

    /** Makes folder and every folder above it that is not there, as createDirectory does; but a
        folder above that the system could not look at is a failure with its reason, where the
        framework takes it for one not there, tries to make it and says "File exists".
    */
    juce::Result makeFolders (const juce::File& folder);
} // namespace sorvane
