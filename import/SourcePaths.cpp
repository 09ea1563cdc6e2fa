// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourcePaths.h"

namespace sorvane
{
    namespace
    {
        bool isWithin (const juce::File& file, const juce::File& folder)
        {
            return file == folder || file.isAChildOf (folder);
        }
    } // namespace

    // By the name it has in its folder, where names are told apart without their case (Windows opens
    // "Kick.WAV" as "kick.wav", which the preset must name as Linux does).
    juce::File SourcePathFinder::findChild (const juce::File& folder, const juce::String& name)
    {
        const auto exact = getNamedChild (folder, name);
        const auto exists = exact.exists();

        if (exists && juce::File::areFileNamesCaseSensitive())
            return exact;

        auto listing = listings.find (folder.getFullPathName());

        if (listing == listings.end())
        {
            listing = listings.emplace (folder.getFullPathName(), std::map<juce::String, juce::File>()).first;

            // Two names are equal but for case exactly where their upper cases are equal, as the
            // framework compares them character by character.
            for (const auto& entry :
                 juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                const auto key = entry.getFile().getFileName().toUpperCase();
                const auto [at, isNew] = listing->second.emplace (key, entry.getFile());

                if (! isNew)
                    at->second = juce::File();
            }
        }

        const auto found = listing->second.find (name.toUpperCase());

        if (found == listing->second.end())
            return exists ? exact : juce::File();

        return found->second;
    }

    SourcePath findSourcePath (const juce::File& base, const juce::String& path, const juce::File& limit)
    {
        return SourcePathFinder().find (base, path, limit);
    }

    SourcePath SourcePathFinder::find (const juce::File& base, const juce::String& path, const juce::File& limit)
    {
        const auto text = path.replaceCharacter ('\\', '/');

        if (text.startsWithChar ('/') || (text.length() > 1 && text[1] == ':') || text.trim().isEmpty())
            return { {}, "an absolute path" };

        auto folder = base;
        const auto parts = juce::StringArray::fromTokens (text, "/", "");

        for (int i = 0; i < parts.size(); ++i)
        {
            const auto& part = parts[i];

            if (part.isEmpty() || part == ".")
                continue;

            if (part == "..")
            {
                folder = folder.getParentDirectory();

                if (! isWithin (folder, limit))
                    return { {}, "climbs above " + limit.getFullPathName() };

                continue;
            }

            const auto child = findChild (folder, part);

            if (child == juce::File())
                return { {}, "no such file" };

            // A link could lead anywhere, so a part that is one is not followed.
            if (child.isSymbolicLink())
                return { {}, "a link" };

            if (i < parts.size() - 1 && ! child.isDirectory())
                return { {}, "no such file" };

            folder = child;
        }

        if (! folder.existsAsFile())
            return { {}, "not a file" };

        return { folder, {} };
    }

    juce::File getNamedChild (const juce::File& folder, const juce::String& name)
    {
        const auto separator = juce::File::getSeparatorString();
        return juce::File (folder.getFullPathName().trimCharactersAtEnd (separator) + separator + name);
    }

    bool isSampleFileName (const juce::String& name)
    {
        for (auto* ending : { ".wav", ".wave", ".aif", ".aiff", ".flac" })
            if (name.endsWithIgnoreCase (ending))
                return true;

        return false;
    }

    juce::File findCommonFolder (const juce::File& start, const juce::Array<juce::File>& files)
    {
        auto folder = start;

        for (auto& file : files)
            while (! file.isAChildOf (folder) && folder.getParentDirectory() != folder)
                folder = folder.getParentDirectory();

        return folder;
    }

    juce::String getPathBelow (const juce::File& file, const juce::File& folder)
    {
        return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
    }
} // namespace sorvane
