// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX (Linux): the framework folds "." and ".." in a path by its text (File::getChildFile and
// File's own constructor, juce_File.cpp), which can name another folder than the system does when
// a link is on the way; here the system resolves the part up to the last of them, with
// realpath(). On a framework upgrade, check whether File has begun to follow links when it folds
// them.
#include "options/FolderArgument.h"

#include "files/SystemError.h"

#include <cerrno>
#include <cstdlib>

namespace sorvane
{
    FolderArgument resolveFolderArgument (const juce::String& argument)
    {
        auto path = argument.startsWithChar ('/')
                        ? argument
                        : juce::File::getCurrentWorkingDirectory().getFullPathName() + "/" + argument;

        // The framework would fold "a/link/.." by the text of the path, which can name another folder
        // than the system does when a link is involved. So the part up to the last "." or ".." is
        // left to the system, and the rest, which names the folder itself, is kept as given.
        juce::StringArray parts;
        parts.addTokens (path, "/", {});
        parts.removeEmptyStrings();

        int lastDotPart = -1;

        for (int i = 0; i < parts.size(); ++i)
            if (parts[i] == "." || parts[i] == "..")
                lastDotPart = i;

        if (lastDotPart < 0)
            return { juce::File (path), {} };

        parts.insert (0, {});
        const auto prefix = parts.joinIntoString ("/", 0, lastDotPart + 2);

        if (auto* resolved = realpath (prefix.toRawUTF8(), nullptr))
        {
            auto physical = juce::String::fromUTF8 (resolved);
            std::free (resolved);

            for (int i = lastDotPart + 2; i < parts.size(); ++i)
                physical = physical.trimCharactersAtEnd ("/") + "/" + parts[i];

            return { juce::File (physical.isEmpty() ? juce::String ("/") : physical), {} };
        }

        return { {}, describeErrno (errno) };
    }
} // namespace sorvane
