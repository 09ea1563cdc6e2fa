// SPDX-License-Identifier: GPL-3.0-or-later
#include "LeadingSilence.h"

#include <algorithm>
#include <unordered_map>

namespace sorvane
{
    void trimLeadingSilence (SampleMap& map, const std::vector<SampleReading>& readings, const MapOptions& options)
    {
        if (! options.trimSilence)
            return;

        // The files heard to start late, by name: most start at once, and a folder may hold a thousand.
        struct Hash
        {
            size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
        };

        std::unordered_map<juce::String, const FileNote*, Hash> late;

        for (auto& reading : readings)
            if (reading.file.soundStart.has_value())
                late.emplace (reading.fileName, &reading.file);

        if (late.empty())
            return;

        // Each line's own start first: none where its file starts at once, the musician chose
        // one, or its loop starts before its sound.
        std::vector<std::optional<juce::int64>> starts (map.lines.size());

        for (size_t i = 0; i < map.lines.size(); ++i)
        {
            const auto& entry = map.lines[i].entry;
            const auto found = late.find (entry.fileName);
            const auto choice = options.sampleChoices.find (entry.fileName);

            if (found == late.end() || (choice != options.sampleChoices.end() && choice->second.start.has_value()))
                continue;

            // The loop the musician chose counts as the file's does.
            const auto start = *found->second->soundStart;
            const auto chosenLoopStart =
                choice != options.sampleChoices.end() ? choice->second.loopStart : std::optional<juce::int64>();

            if ((! entry.loop.has_value() || start <= entry.loop->start)
                && (! chosenLoopStart.has_value() || start <= *chosenLoopStart))
                starts[i] = start;
        }

        // The two halves of a stereo pair start together, from the earlier of their starts, so that
        // neither is heard ahead of the other; not at all where one starts at once.
        auto paired = starts;

        for (size_t i = 0; i < map.lines.size(); ++i)
        {
            const auto& a = map.lines[i];

            if (a.place.side == StereoSide::none)
                continue;

            for (size_t j = 0; j < map.lines.size(); ++j)
            {
                const auto& b = map.lines[j];

                if (j != i && b.place.side != StereoSide::none && b.place.side != a.place.side
                    && b.entry.rootNote == a.entry.rootNote && b.entry.loVel == a.entry.loVel
                    && b.entry.hiVel == a.entry.hiVel && b.entry.seqPosition == a.entry.seqPosition)
                {
                    paired[i] = starts[i].has_value() && starts[j].has_value()
                                    ? std::optional<juce::int64> (std::min (*starts[i], *starts[j]))
                                    : std::nullopt;
                    break;
                }
            }
        }

        std::vector<Diagnostic> notices;

        for (size_t i = 0; i < map.lines.size(); ++i)
        {
            if (! paired[i].has_value())
                continue;

            auto& line = map.lines[i];
            line.entry.start = paired[i];
            line.start = ValueSource::audio;
            auto notice =
                aboutFile (Diagnostic::Kind::silenceTrimmed, line.entry.fileName, Diagnostic::Severity::notice);
            notice.number = *paired[i];
            notice.otherNumber = late.at (line.entry.fileName)->sampleRate;
            notices.push_back (std::move (notice));
        }

        // After the notices the mapping had, before its problems.
        const auto firstProblem =
            std::find_if (map.diagnostics.begin(),
                          map.diagnostics.end(),
                          [] (const Diagnostic& d) { return d.severity == Diagnostic::Severity::problem; });
        map.diagnostics.insert (firstProblem, notices.begin(), notices.end());
    }
} // namespace sorvane
