// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One press of Create all: what becomes of the presets already there, asked once, and each
// folder's outcome as it comes, summed up once the last folder has one.
#include <juce_core/juce_core.h>

#include <vector>

namespace sorvane
{
    /** What Create all does with the presets that are there. */
    enum class Replacements
    {
        askForEach,
        replaceAll,
        keepAll
    };

    class CreateAllRun
    {
    public:
        Replacements replacements = Replacements::askForEach;

        /** A folder whose outcome the run waits for. */
        void expect (const juce::File& folder);
        bool isExpecting (const juce::File& folder) const;

        /** The run waits for these in place of folder, which it has not been told of (a SoundFont
            read since gives a preset each).
        */
        void replace (const juce::File& folder, const std::vector<juce::File>& by);

        /** A folder's outcome in the status line's words: written, or not (kept, a problem, ...). */
        void tell (const juce::File& folder, const juce::String& words, bool written);

        bool isDone() const;
        int getNumFolders() const noexcept { return (int) outcomes.size(); }

        /** The counts for the status line: "Create all: 7 presets written, 2 folders not written". */
        juce::String describeCounts() const;

        /** The counts, then each folder's outcome on a line, those written first, for the box at the end. */
        juce::String describeOutcomes() const;

    private:
        struct Outcome
        {
            juce::File folder;
            bool told = false, written = false;
            juce::String words;
        };

        std::vector<Outcome> outcomes;
    };
} // namespace sorvane
