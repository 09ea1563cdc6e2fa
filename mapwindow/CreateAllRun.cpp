// SPDX-License-Identifier: GPL-3.0-or-later
#include "CreateAllRun.h"

#include "options/Plural.h"

#include <algorithm>

namespace sorvane
{
    void CreateAllRun::expect (const juce::File& folder)
    {
        if (! isExpecting (folder))
            outcomes.push_back ({ folder, false, false, {} });
    }

    bool CreateAllRun::isExpecting (const juce::File& folder) const
    {
        return std::any_of (outcomes.begin(),
                            outcomes.end(),
                            [&] (const Outcome& outcome) { return outcome.folder == folder && ! outcome.told; });
    }

    void CreateAllRun::replace (const juce::File& folder, const std::vector<juce::File>& by)
    {
        outcomes.erase (std::remove_if (outcomes.begin(),
                                        outcomes.end(),
                                        [&] (const Outcome& outcome)
                                        { return outcome.folder == folder && ! outcome.told; }),
                        outcomes.end());

        for (auto& file : by)
            expect (file);
    }

    void CreateAllRun::tell (const juce::File& folder, const juce::String& words, bool written)
    {
        for (auto& outcome : outcomes)
        {
            if (outcome.folder == folder && ! outcome.told)
            {
                outcome.told = true;
                outcome.written = written;
                outcome.words = words;
                return;
            }
        }
    }

    bool CreateAllRun::isDone() const
    {
        return std::all_of (outcomes.begin(), outcomes.end(), [] (const Outcome& outcome) { return outcome.told; });
    }

    juce::String CreateAllRun::describeCounts() const
    {
        const auto written = (int) std::count_if (
            outcomes.begin(), outcomes.end(), [] (const Outcome& outcome) { return outcome.written; });
        const auto notWritten = (int) outcomes.size() - written;
        return "Create all: " + plural (written, "preset", "presets") + " written"
               + (notWritten == 0 ? juce::String() : ", " + plural (notWritten, "folder", "folders") + " not written");
    }

    juce::String CreateAllRun::describeOutcomes() const
    {
        // Each line says what became of its folder; those written come first, the rest after a gap.
        // A long list names the first of each kind and counts the rest, so that the box fits a screen.
        constexpr int shownOfEach = 12;
        juce::StringArray parts { describeCounts() + "." };

        for (const auto written : { true, false })
        {
            juce::StringArray lines;
            int more = 0;

            for (auto& outcome : outcomes)
            {
                if (outcome.written != written)
                    continue;

                if (lines.size() < shownOfEach)
                    lines.add (outcome.words);
                else
                    ++more;
            }

            if (lines.isEmpty())
                continue;

            if (more > 0)
                lines.add ("and " + plural (more, "folder", "folders") + " more");

            parts.add (lines.joinIntoString ("\n"));
        }

        return parts.joinIntoString ("\n\n");
    }
} // namespace sorvane
