// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the floors of the benchmarks do, in plain system calls: the least that reading a folder
// and replacing a file safely can cost, and the overwrite in place that is cheaper but not safe.

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace floorWork
{
    /** Reads every entry of a folder once, touching each name; returns how many there were. */
    inline size_t readFolderOnce (const std::string& folder)
    {
        size_t numEntries = 0;

        if (auto* dir = ::opendir (folder.c_str()))
        {
            while (auto* entry = ::readdir (dir))
                numEntries += entry->d_name[0] != 0 ? 1 : 0;

            ::closedir (dir);
        }

        return numEntries;
    }

    inline bool writeAndSync (int fd, const juce::MemoryBlock& bytes)
    {
        const auto written = ::write (fd, bytes.getData(), bytes.getSize()) == (ssize_t) bytes.getSize();
        return ::fsync (fd) == 0 && ::close (fd) == 0 && written;
    }

    /** The least a safe replace must do: the bytes to a new file in the folder, synced, renamed
        over the target, and the folder synced so that the new name lasts.
    */
    inline bool replaceSafely (const std::string& folder, const std::string& target, const juce::MemoryBlock& bytes)
    {
        const auto temp = folder + "/.floor.tmp";
        const auto fd = ::open (temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);

        if (fd < 0 || ! writeAndSync (fd, bytes) || ::rename (temp.c_str(), target.c_str()) != 0)
            return false;

        const auto dir = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return dir >= 0 && ::fsync (dir) == 0 && ::close (dir) == 0;
    }

    /** The target overwritten where it is and synced: cheaper, but a failure or a power cut part
        way leaves it neither old nor new.
    */
    inline bool overwriteInPlace (const std::string& target, const juce::MemoryBlock& bytes)
    {
        const auto fd = ::open (target.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        return fd >= 0 && writeAndSync (fd, bytes);
    }
} // namespace floorWork
