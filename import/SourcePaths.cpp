// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourcePaths.h"

#include "files/FolderNames.h"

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
    SourcePath SourcePathFinder::findChild (const juce::File& folder, const juce::String& name)
    {
        const auto exact = getNamedChild (folder, name);
        const auto lookUp = lookUpFileKind (exact);
        const auto exists = lookUp.kind != FileKind::none;

        if (exists && juce::File::areFileNamesCaseSensitive())
            return { exact, {} };

        auto listing = listings.find (folder.getFullPathName());

        if (listing == listings.end())
        {
            const auto read = readFolderNames (folder);
            Listing made { {}, read.readError };

            // Two names are equal but for case exactly where their upper cases are equal, as the
            // framework compares them character by character.
            for (auto& child : read.names)
                if (const auto [at, isNew] = made.children.emplace (child.toUpperCase(), getNamedChild (folder, child));
                    ! isNew)
                    at->second = juce::File();

            listing = listings.emplace (folder.getFullPathName(), std::move (made)).first;
        }

        if (const auto found = listing->second.children.find (name.toUpperCase());
            found != listing->second.children.end())
            return { found->second, {} };

        // A listing cut short cannot give the real name, which the name asked for may not be.
        if (const auto& readError = listing->second.readError; readError.isNotEmpty())
            return { {}, "cannot look for it: " + readError };

        if (exists)
            return { exact, {} };

        // Nothing of that name, unless the disk could not say.
        return { {}, lookUp.failureReason.isEmpty() ? juce::String() : "cannot look for it: " + lookUp.failureReason };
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
        auto kind = FileKind::folder;
        const auto parts = juce::StringArray::fromTokens (text, "/", "");

        for (int i = 0; i < parts.size(); ++i)
        {
            const auto& part = parts[i];

            if (part.isEmpty() || part == ".")
                continue;

            if (part == "..")
            {
                folder = folder.getParentDirectory();
                kind = FileKind::folder;

                if (! isWithin (folder, limit))
                    return { {}, "climbs above " + limit.getFullPathName() };

                continue;
            }

            const auto child = findChild (folder, part);

            if (child.error.isNotEmpty())
                return { {}, child.error };

            if (child.file == juce::File())
                return { {}, "no such file" };

            const auto lookUp = lookUpFileKind (child.file);

            if (lookUp.failureReason.isNotEmpty())
                return { {}, "cannot look for it: " + lookUp.failureReason };

            // A link could lead anywhere, so a part that is one is not followed.
            if (lookUp.kind == FileKind::link)
                return { {}, "a link" };

            if (i < parts.size() - 1 && lookUp.kind != FileKind::folder)
                return { {}, "no such file" };

            folder = child.file;
            kind = lookUp.kind;
        }

        if (kind != FileKind::file)
            return { {}, "not a file" };

        return { folder, {} };
    }

    juce::String readSourceFile (const juce::File& file, juce::MemoryBlock& bytes)
    {
        juce::FileInputStream in (file);

        if (in.openedOk())
            in.readIntoMemoryBlock (bytes);

        if (in.getStatus().failed())
            return "cannot be read: " + in.getStatus().getErrorMessage().trimCharactersAtEnd (". \r\n");

        return {};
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
        // By the paths alone: the framework's getRelativePathFrom asks the disk whether folder is a
        // file, and takes the path from its parent where a failing disk says it is.
        if (file.isAChildOf (folder))
            return file.getFullPathName()
                .substring (folder.getFullPathName().trimCharactersAtEnd (juce::File::getSeparatorString()).length()
                            + 1)
                .replaceCharacter ('\\', '/');

        return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
    }
} // namespace sorvane
