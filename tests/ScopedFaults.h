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

/** Runs a function in a child process as an unprivileged user (nobody) when running as root, so
    that file permissions apply; returns what the function returned.
*/
bool runAsUnprivilegedUser (const std::function<bool()>& function);

#endif
