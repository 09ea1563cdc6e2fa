// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: see ProgramLookup_linux.h.
#include "ProgramLookup_linux.h"

#if JUCE_LINUX || JUCE_BSD

#include <unistd.h>

namespace sorvane
{
    juce::File findProgramOnPath (const juce::String& name)
    {
        if (name.isEmpty() || name.containsChar ('/'))
            return {};

        juce::StringArray folders;
        folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

        for (auto& folder : folders)
        {
            // An empty entry would mean the current folder, which is no place to pick programs from.
            if (! juce::File::isAbsolutePath (folder))
                continue;

            const auto candidate = juce::File (folder).getChildFile (name);

            if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                return candidate;
        }

        return {};
    }
} // namespace sorvane
#endif
