// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleReadingCache.h"

namespace sorvane
{
    std::optional<FileNote> SampleReadingCache::find (const juce::File& file, Listening listening) const
    {
        const auto size = file.getSize();
        const auto modified = file.getLastModificationTime();
        const std::lock_guard<std::mutex> sl (lock);
        const auto found = kept.find (file.getFullPathName());

        if (found == kept.end() || found->second.size != size || found->second.modified != modified
            || (! listensEnough (getListened (found->second.note), listening) && found->second.note.opened))
            return {};

        return found->second.note;
    }

    void SampleReadingCache::store (const juce::File& file, const FileNote& note)
    {
        Kept entry { file.getSize(), file.getLastModificationTime(), note };
        const std::lock_guard<std::mutex> sl (lock);
        kept[file.getFullPathName()] = std::move (entry);
    }

    FileNote SampleReadingCache::read (const juce::File& file, Listening listening)
    {
        if (auto note = find (file, listening))
            return *note;

        // The size and time are taken before the read, so that a file changed while it is read
        // is read again next time.
        Kept entry { file.getSize(), file.getLastModificationTime(), readSampleFile (file, listening) };
        auto note = entry.note;
        const std::lock_guard<std::mutex> sl (lock);
        kept[file.getFullPathName()] = std::move (entry);
        return note;
    }
} // namespace sorvane
