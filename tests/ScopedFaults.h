// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestHelpers.h"

#include <functional>

#if JUCE_LINUX

/** A tiny tmpfs mounted for one test, for filling a volume up. Needs root. */
class ScopedSmallVolume
{
public:
    explicit ScopedSmallVolume (int kilobytes);
    ~ScopedSmallVolume();

    bool isMounted() const noexcept { return mounted; }
    const juce::File& get() const noexcept { return folder.get(); }

    /** Writes a file that takes all the space that is left. */
    void fillUp() const;

private:
    ScopedTempFolder folder;
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedSmallVolume)
};

/** Makes every sync of a folder fail with the given error while it lives, as a disk that cannot
    write a folder's entries would; files are synced as usual. The test program's own fsync()
    stands in front of the C library's to do it, so the code under test is not changed.
*/
class ScopedFailingFolderSync
{
public:
    explicit ScopedFailingFolderSync (int errorCode);
    ~ScopedFailingFolderSync();

    /** How many folder syncs have been failed since this was made. */
    int getNumFailedSyncs() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopedFailingFolderSync)
};

/** Makes one read of a directory fail while it lives, as a failing disk or a network share
    that drops would: the first numEntries reads give their entries, and the next one gives
    nothing with the given error. The test program's own readdir() stands in front of the C
    library's to do it.
*/
class ScopedFailingDirectoryRead
{
public:
    ScopedFailingDirectoryRead (int numEntries, int errorCode);
    ~ScopedFailingDirectoryRead();

    /** True once the read has been failed. */
    bool hasFailed() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopedFailingDirectoryRead)
};

/** Runs a function in a child process as an unprivileged user (nobody) when running as root, so
    that file permissions apply; returns what the function returned.
*/
bool runAsUnprivilegedUser (const std::function<bool()>& function);

#endif
