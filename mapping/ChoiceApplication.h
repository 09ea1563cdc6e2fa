// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the note and the drum maps take a musician's choices for a sample: its place before it is
// laid out, and its line after. The mapping's own; nothing outside it includes this.
#include "FileNote.h"
#include "MapOptions.h"
#include "Placement.h"
#include "SampleName.h"
#include "SampleReading.h"

namespace sorvane
{
    /** The choice made for each reading of a folder, found once: a folder of a thousand samples
        each with a choice looks them up many times as it is mapped.
    */
    class ChoiceLookup
    {
    public:
        ChoiceLookup (const std::vector<SampleReading>& readings, const MapOptions& options);

        /** The choice for one of the readings the lookup was made from, or nullptr. */
        const SampleChoice* find (const SampleReading& reading) const noexcept
        {
            const auto index = (size_t) (&reading - first);
            return index < choices.size() ? choices[index] : nullptr;
        }

    private:
        const SampleReading* first;
        std::vector<const SampleChoice*> choices; ///< by reading; empty where there are no choices
    };

    /** True where the musician left the file out, which is then said as a detail. */
    bool leavesOutByChoice (const SampleChoice* choice, const juce::String& fileName, Placement& placement);

    /** The layer, take and side the musician chose, in place of what the name gives, and the name's
        own problems with them where a choice answers them.
    */
    void takePlaceChoice (const SampleChoice* choice, NameReading& name);

    /** A problem where the root, layer or take chosen is none a sample may have. */
    std::optional<Diagnostic> checkPlaceChoice (const SampleChoice* choice, const juce::String& fileName);

    /** Whether the file's own loop is taken: as loops says, unless the musician turned the loop on
        or off, or chose both its ends.
    */
    bool takesFileLoop (const SampleChoice* choice, bool loops);

    /** The lines' keys, velocities, tuning, volume, pan, start and loop as the musician set them,
        each checked: a value outside what it may be, or a loop or start outside the audio, is a
        problem naming the choice, and the line keeps its own value.
    */
    void applyLineChoices (SampleMap& map, const std::vector<SampleReading>& readings, const MapOptions& options);
} // namespace sorvane
